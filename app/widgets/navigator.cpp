/*
 * Keeps a list of routes in step with a page stack that a view owns, and gives pushers a result to
 * wait for. A push adds a route at once and then asks the view by signal; a pop merely asks, and
 * the route stays until the view reports its new depth to syncDepth(), which drops the closed
 * routes and completes them.
 */
#include "widgets/navigator.h"

Navigator::~Navigator()
{
    // Waiters of pages still open learn that nothing came back.
    for (auto it = m_routes.rbegin(); it != m_routes.rend(); ++it)
        it->done.setValue(QVariant());
}

Completion<QVariant> Navigator::addRoute(const QUrl &page, const QVariantMap &properties)
{
    m_routes.push_back(Route{{}, {}, page});
    Completion<QVariant> done = m_routes.back().done;
    emit depthChanged();
    emit pushRequested(page, properties);
    if (m_observer)
        m_observer->didPush(page);
    return done;
}

QCoro::Task<QVariant> Navigator::push(QUrl page, QVariantMap properties)
{
    const Completion<QVariant> done = addRoute(page, properties);
    co_return co_await done.wait();
}

QCoro::QmlTask Navigator::pushForResult(const QUrl &page, const QVariantMap &properties)
{
    return push(page, properties);
}

void Navigator::open(const QUrl &page, const QVariantMap &properties)
{
    addRoute(page, properties);
}

void Navigator::pop(const QVariant &result)
{
    if (m_routes.empty())
        return;
    m_routes.back().result = result;
    emit popRequested();
}

void Navigator::popToRoot()
{
    if (!m_routes.empty())
        emit popToRootRequested();
}

void Navigator::syncDepth(int stackDepth)
{
    // The view counts its first page, the routes do not: a reported depth of 2 leaves one route,
    // so with three routes the top two are closed.
    const size_t open = static_cast<size_t>(std::max(stackDepth - 1, 0));
    if (open >= m_routes.size())
        return;
    // The closed routes leave the list before anyone is told, so a waiter that pushes again on
    // completion meets a list already up to date.
    std::vector<Route> closed(std::make_move_iterator(m_routes.begin() + open), std::make_move_iterator(m_routes.end()));
    m_routes.erase(m_routes.begin() + open, m_routes.end());
    emit depthChanged();
    for (auto it = closed.rbegin(); it != closed.rend(); ++it) {
        if (m_observer)
            m_observer->didPop(it->page);
        it->done.setValue(it->result);
    }
}

void Navigator::setObserver(NavigatorObserver *observer)
{
    if (m_observer == observer)
        return;
    m_observer = observer;
    emit observerChanged();
}
