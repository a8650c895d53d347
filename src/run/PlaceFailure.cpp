// How a place pass fails. A count that stops part way is not a count: when a
// pass ends on a failure that leaves text unsearched or a count unknown, the
// document must not be reported with the counts it has, so the first such
// failure is kept and ReplaceFile fails the document with it, unsaved. Only
// what leaves nothing uncounted is logged and passed over, as every pass
// always did: a member or part the document does not have, or a value the
// place cannot take (the count was made; the value stays as it was).
#include <new>

#include "base/ErrorLog.h"
#include "run/WordConnector.h"
#include "word/EngineError.h"

namespace tarnwick {

namespace {

bool leavesNothingUncounted(const std::exception& e) {
    const auto* engine = dynamic_cast<const word::EngineError*>(&e);
    return engine && (engine->number() == word::kErrNoSuchMember || engine->number() == word::kErrBadValue);
}

}  // namespace

void WordConnector::recordFailure(const std::exception& e) {
    if (mDocumentFailure) return;
    if (const auto* engine = dynamic_cast<const word::EngineError*>(&e)) {
        mDocumentFailure = *engine;
    } else if (dynamic_cast<const std::bad_alloc*>(&e)) {
        mDocumentFailure =
            word::EngineError(word::kErrGeneric, "There was not enough memory to search and replace in the document");
    } else {
        mDocumentFailure = word::EngineError(word::kErrGeneric, e.what());
    }
}

void WordConnector::placeFailed(const RoutineLog& log, const std::exception& e) {
    log.fail(e);
    if (!leavesNothingUncounted(e)) recordFailure(e);
}

void WordConnector::stepFailed(const std::exception& e) {
    if (!leavesNothingUncounted(e)) recordFailure(e);
}

}  // namespace tarnwick
