#pragma once
// Every call of the document engine fails with an EngineError: a number and
// a description, as an automation error would carry. Callers that trap
// failures log both (see base/ErrorLog.h).
#include <string>

#include "base/NumberedError.h"

namespace tarnwick::word {

// Numbers used by the engine. Automation failures carry negative numbers.
enum EngineErrorNumber : long {
    kErrGeneric = -2146822000,       // generic document failure
    kErrOpenFailed = -2146823683,    // the document could not be opened
    kErrBadPassword = -2146822880,   // wrong or missing open password
    kErrReadOnly = -2146823135,      // the document is read-only
    kErrSaveFailed = -2146824090,    // the document could not be saved
    kErrBadPattern = -2146823255,    // ill-formed wildcard pattern / search limit
    kErrNoSuchMember = -2146822347,  // the requested member of a collection does not exist
    kErrBadValue = -2146823264,      // a value that cannot be written to this object
    kErrLexicon = -2146822500,       // the word-form lexicon could not be loaded
};

class EngineError : public NumberedError {
public:
    using NumberedError::NumberedError;
};

}  // namespace tarnwick::word
