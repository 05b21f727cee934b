#pragma once

#include "utils/app_error.h"

// An account operation was refused or abandoned: a cancel, a sign-out, a
// newer attempt, or the user backing out at the identity provider.
class AccountSignInCancelledException : public OperationCancelled {
public:
    AccountSignInCancelledException() : OperationCancelled(QStringLiteral("Sign-in was canceled.")) {}
};

// A failure of our OpenID Connect client itself (an endpoint that refused
// the exchange, a document that could not be read). The text never carries
// what the provider sent.
class OidcClientException : public AppError {
public:
    using AppError::AppError;
};
