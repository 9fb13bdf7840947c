#pragma once
// The one kind of failure the renderer reports: a sentence saying what is
// wrong and what to do, printed on one line of standard error.
#include <stdexcept>
#include <string>

namespace tessarel::render {

class RenderError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A mistake on the command line (exit status 2 instead of 1).
class UsageError : public RenderError {
public:
    using RenderError::RenderError;
};

} // namespace tessarel::render
