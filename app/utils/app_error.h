#pragma once

// AppError, the one base of our errors, is defined in the embedding layer
// (channel failures derive from it too).
#include "tamsel_error.h"

#include <QString>

// Work that was told to stop and stopped: the one cancellation type. It is
// an AppError, so a handler that ends work on any error ends it here too;
// code that reports failures catches it first and reports nothing, since a
// cancellation is not a failure a person needs to hear about.
class OperationCancelled : public AppError {
public:
    OperationCancelled() : AppError("The operation was cancelled.") {}
    explicit OperationCancelled(const QString &message) : AppError(message) {}
    explicit OperationCancelled(const char *message) : AppError(message) {}
};
