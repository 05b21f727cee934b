/*
 * Lets work wait for the first frame: FirstFrameGate signals when it opens or closes, and
 * AfterFirstFrame rechecks its conditions on that signal, on a gate change and at completion.
 */
#include "services/shell/first_frame_gate.h"

void FirstFrameGate::hold()
{
    if (!m_shown)
        return;
    m_shown = false;
    emit shownChanged();
}

void FirstFrameGate::release()
{
    if (m_shown)
        return;
    m_shown = true;
    emit shownChanged();
}

void AfterFirstFrame::setGate(FirstFrameGate *gate)
{
    if (m_gate == gate)
        return;
    if (m_gate)
        disconnect(m_gate, nullptr, this, nullptr);
    m_gate = gate;
    if (m_gate)
        connect(m_gate, &FirstFrameGate::shownChanged, this, &AfterFirstFrame::maybeReady);
    emit gateChanged();
    maybeReady();
}

void AfterFirstFrame::componentComplete()
{
    m_complete = true;
    maybeReady();
}

void AfterFirstFrame::maybeReady()
{
    if (m_done || !m_complete || (m_gate && !m_gate->shown()))
        return;
    // Set before the signals, so a handler that leads back here cannot announce readiness twice.
    m_done = true;
    emit readyChanged();
    emit ready();
}
