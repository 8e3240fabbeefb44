#pragma once
// What a cloud operation fails with, as exceptions that reach the awaiting caller.
#include <stdexcept>
#include <string>

namespace platform::cloud {

// Any failure of the services client.
class ServicesException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The services answered, but refused: a status other than success, or an answer we cannot read.
class RequestFailedException : public ServicesException {
public:
    RequestFailedException(long status, const std::string& what) : ServicesException(what), status_(status) {}
    long status() const { return status_; }  // 0 when the answer came but was malformed

private:
    long status_;
};

// Sign-in was refused or could not be made (the services could not be reached, for one).
class AuthenticationException : public ServicesException {
public:
    using ServicesException::ServicesException;
};

}  // namespace platform::cloud
