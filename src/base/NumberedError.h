#pragma once
// A failure that carries a number beside its description, as an automation
// error does. The error log writes both; every layer's own error type
// (the document engine's EngineError among them) derives from this one so
// that the log needs to know none of them.
#include <stdexcept>
#include <string>

namespace tarnwick {

class NumberedError : public std::runtime_error {
public:
    NumberedError(long number, const std::string& description) : std::runtime_error(description), mNumber(number) {}
    long number() const noexcept { return mNumber; }

private:
    long mNumber;
};

}  // namespace tarnwick
