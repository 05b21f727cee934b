#pragma once

#include "models/fact_catalog.h"
#include "models/question.h"

#include <QList>
#include <QString>

#include <optional>

// The practice set of one fact revision: its questions, in the order of the
// fact's question ids, and the release they come from.
struct FactPractice {
    std::optional<QString> contentRelease; // none for the preview library
    bool isOffline = false;
    FactRecord fact;
    QList<QuestionPtr> questions;
};
