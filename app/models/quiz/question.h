#pragma once

#include "utils/app_error.h"
#include "utils/json_util.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <stdexcept>
#include <variant>

// Kinds of question; the order is the wire order of the index.
enum class QuestionType { mcq, binary, rank, slider, match, twoTruthsLie };

// Wire name of a kind ("mcq", "binary", "rank", "slider", "match", "two_truths_lie").
QString questionTypeName(QuestionType type);

// What became of a question feedback vote: counted, already counted for this
// player, or not known (no usable answer, a failure or a time-out).
enum class QuestionFeedbackResult { recorded, duplicate, unconfirmed };

// A JSON number kept in the form it was written: an integer token stays an integer.
using QuestionNumber = std::variant<qint64, double>;
double questionNumberToDouble(const QuestionNumber &number);

// Raised when a question object cannot be read.
class QuestionFormatError : public AppError {
public:
    using AppError::AppError;
};

struct RankItem {
    QString label;
    QuestionNumber value;

    static RankItem fromJson(const OrderedJson &json);
    bool operator==(const RankItem &) const = default;
};

struct MatchPair {
    QString left;
    QString right;

    static MatchPair fromJson(const OrderedJson &json);
    bool operator==(const MatchPair &) const = default;
};

class Question;
class RandomSource;
using QuestionPtr = std::shared_ptr<const Question>;

// One quiz question as read from content. Only ever read, never written back;
// always held through QuestionPtr so that "the same question" is pointer identity.
class Question : public std::enable_shared_from_this<Question> {
    struct Key {
        explicit Key() = default;
    };

public:
    explicit Question(Key) {}

    // Throws QuestionFormatError when a member has the wrong JSON type.
    static QuestionPtr fromJson(const OrderedJson &json);
    // Null instead of throwing; also null for id 0, an empty question text,
    // or an mcq/binary question without options.
    static QuestionPtr tryFromJson(const OrderedJson &json) noexcept;

    QString sourceJson;
    qint64 id = 0;
    QString category = QStringLiteral("unknown");
    QString subcategory;
    QString question;
    QStringList options;
    qint64 correctIndex = 0;
    QString dataSource;
    QStringList sourceIds;
    std::optional<QString> factId;
    std::optional<qint64> factRevision;
    QList<qint64> relatedQuestionIds;
    std::optional<QString> primaryFood;
    bool isAnimalCorrect = false;
    QuestionType type = QuestionType::mcq;
    int difficulty = 3;
    std::optional<QList<RankItem>> rankItems;
    std::optional<bool> rankAscending;
    std::optional<QString> rankUnit;
    std::optional<QString> rankBy;
    std::optional<QuestionNumber> sliderMin;
    std::optional<QuestionNumber> sliderMax;
    std::optional<QuestionNumber> sliderAnswer;
    std::optional<QuestionNumber> sliderStep;
    std::optional<QString> sliderUnit;
    std::optional<QuestionNumber> sliderTolerance;
    std::optional<QList<MatchPair>> matchPairs;
    std::optional<QStringList> statements;
    std::optional<qint64> lieIndex;

    // The explanation, with a two-truths "The lie is the second." opening
    // replaced by the lie statement itself.
    QString explanation() const;
    QString typeName() const { return questionTypeName(type); }
    bool isInteractive() const;

    bool sharesFactWith(const Question &other) const;
    // A 64-bit hash of factId (0 without one), so large sets of questions can
    // be indexed by fact without hashing texts again.
    quint64 factIdHash() const { return _factIdHash; }
    // The options in lower case, made once for quiz pacing.
    const QStringList &optionsInLowerCase() const { return m_optionsInLowerCase; }

    // mcq: a copy with the options in an order drawn from `random`; any other kind: this object.
    QuestionPtr shuffledOptions(RandomSource &random) const;

private:
    friend class QuestionProbe;
    static QuestionType _typeFromString(const QString &text);

    QuestionPtr _copyWithOptions(const QStringList &options, qint64 correctIndex) const;

    QString _explanation;
    quint64 _factIdHash = 0;
    QStringList m_optionsInLowerCase;
};

// Each text in lower case: the form in which quiz pacing compares options.
QStringList lowerCase(const QStringList &texts);
