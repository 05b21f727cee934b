#pragma once

#include "links/sources_link.h"
#include "services/content/refs_service.h"
#include "utils/engine_services.h"
#include "utils/value_list_model.h"
#include "widgets/question/question_ref.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <qqmlregistration.h>

// One source under an answer: its label and, when it can be opened in the
// browser, its address.
struct SourceChip {
    Q_GADGET
    Q_PROPERTY(QString label MEMBER label)
    Q_PROPERTY(QString url MEMBER url)
    // An http or https address with a host: the chip takes taps.
    Q_PROPERTY(bool linkable MEMBER linkable)
public:
    QString label;
    QString url;
    bool linkable = false;
    bool operator==(const SourceChip &) const = default;
};

// What the citation row shows for a question: its verified references as
// chips, else a chip for a data source that is a web address, else the plain
// line "Source: …", else nothing.
struct Citations {
    QList<SourceChip> chips;
    QString plainSource;

    static Citations forQuestion(const QList<Reference> &references, const QString &dataSource);
};

struct CitationRowDeps {
    QPointer<SourcesLink> sources;
};

class CitationRowState : public QObject, public ResolvedFromEngine<CitationRowState, CitationRowDeps> {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(QuestionRef question READ question WRITE setQuestion NOTIFY questionChanged)
    Q_PROPERTY(ValueListModelBase *chips READ chips CONSTANT)
    Q_PROPERTY(QString plainSource READ plainSource NOTIFY citationsChanged)
public:
    explicit CitationRowState(QObject *parent = nullptr);

    static CitationRowDeps resolveDeps(ServiceLocator &services);
    void takeDeps() { _update(); }

    QuestionRef question() const { return m_question; }
    void setQuestion(const QuestionRef &question);
    ValueListModelBase *chips() { return &m_chips; }
    const ValueListModel<SourceChip> &chipModel() const { return m_chips; }
    QString plainSource() const { return m_plainSource; }

    // Opens a chip's address in the browser; `opened` follows only when the
    // browser took it.
    Q_INVOKABLE void open(int index);

signals:
    void questionChanged();
    void citationsChanged();
    void opened();

private:
    void _update();
    QCoro::Task<> _open(QString address);

    QuestionRef m_question;
    ValueListModel<SourceChip> m_chips;
    QString m_plainSource;
};
