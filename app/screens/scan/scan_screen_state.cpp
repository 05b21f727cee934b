/*
 * Runs the photo side of a scan screen. start() builds the scanner, whose disclosure prompt
 * suspends a coroutine until answerDisclosure() or the destructor completes a shared promise. When
 * the scanner reports a change, the account is bound again before the subclass rebuilds; a
 * finished photo or sign-in also ends in _rebuild(). The coroutines watch the screen through a
 * QPointer, as it can be destroyed while they wait.
 */
#include "scan_screen_state.h"

#include "services/photo/photo_assistance_service.h"
#include "services/platform/app_lifecycle.h"
#include "widgets/snack_bar_queue.h"

#include <QCoro/QCoroFuture>

ScanScreenState::ScanScreenState(QObject *parent) : QObject(parent) {}

ScanScreenState::~ScanScreenState()
{
    disconnect(m_lifecycleConnection);
    // A prompt still waiting ends unanswered before the scanner goes.
    if (m_disclosureAnswer) {
        m_disclosureAnswer->addResult(false);
        m_disclosureAnswer->finish();
    }
    if (m_scanner) {
        // The screen's own listeners are gone with its derived part.
        m_scanner->disconnect(this);
        if (m_scanner->label())
            m_scanner->label()->disconnect(this);
        if (m_scanner->fridge())
            m_scanner->fridge()->disconnect(this);
        // Comes after the disconnects: a changed() raised here would otherwise run the lambda that
        // calls _rebuild(), which is pure virtual by now.
        m_scanner->dispose();
    }
}

ScanScreenDeps ScanScreenState::resolveDeps(ServiceLocator &services)
{
    return {.photoAssistance = services.find<PhotoAssistanceService>().get()};
}

void ScanScreenState::setSnackBars(SnackBarQueue *snackBars)
{
    if (m_snackBars == snackBars)
        return;
    m_snackBars = snackBars;
    emit snackBarsChanged();
}

void ScanScreenState::start()
{
    PhotoAssistanceService *photoAssistance = deps().photoAssistance;
    if (m_scanner || !photoAssistance)
        return;
    QPointer<ScanScreenState> self(this);
    m_scanner = std::make_unique<PhotoScanner>(*photoAssistance, [self](QString text) -> QCoro::Task<bool> {
        if (!self)
            co_return false;
        co_return co_await self->_askDisclosure(std::move(text));
    });
    m_scanner->bind();
    connect(m_scanner.get(), &PhotoScanner::changed, this, [this] {
        m_scanner->bind();
        _rebuild();
    });
    if (const auto &lifecycle = photoAssistance->lifecycle()) {
        m_lifecycleConnection = connect(lifecycle.get(), &AppLifecycle::stateChanged, this,
                                        [this](AppLifecycleState state) {
                                            if (m_scanner)
                                                m_scanner->lifecycle(state);
                                        });
    }
    // The scanner exists and is bound at this point, so a subclass can use scanner() in its setup.
    _initState();
    _rebuild();
}

QCoro::Task<bool> ScanScreenState::_askDisclosure(QString text)
{
    auto answer = std::make_shared<QPromise<bool>>();
    answer->start();
    QFuture<bool> future = answer->future();
    // Stored before the signal goes out, so a view that answers straight from its handler finds
    // the promise.
    m_disclosureAnswer = answer;
    m_disclosureText = std::move(text);
    m_disclosureOpen = true;
    emit disclosureChanged();
    QPointer<ScanScreenState> self(this);
    co_await future;
    // result() needs a result to be present, so the count is tested first; a missing result or a
    // destroyed screen counts as a refusal.
    co_return self && future.resultCount() > 0 && future.result();
}

void ScanScreenState::answerDisclosure(bool accepted)
{
    if (!m_disclosureOpen)
        return;
    m_disclosureOpen = false;
    emit disclosureChanged();
    // Emptying the member before finishing the promise keeps the destructor from completing it a
    // second time.
    if (auto answer = std::exchange(m_disclosureAnswer, nullptr)) {
        answer->addResult(accepted);
        answer->finish();
    }
}

QCoro::Task<> ScanScreenState::_takePhoto(bool fridge)
{
    if (!m_scanner)
        co_return;
    QPointer<ScanScreenState> self(this);
    co_await m_scanner->start(fridge);
    if (self)
        self->_rebuild();
}

void ScanScreenState::signIn()
{
    _signIn();
}

QCoro::Task<> ScanScreenState::_signIn()
{
    if (!m_scanner)
        co_return;
    QPointer<ScanScreenState> self(this);
    const std::optional<QString> message = co_await m_scanner->signIn();
    if (!self)
        co_return;
    if (message && m_snackBars)
        m_snackBars->show(*message);
    _rebuild();
}

void ScanScreenState::back()
{
    if (m_scanner)
        m_scanner->cancel();
}
