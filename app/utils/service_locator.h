#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <stdexcept>
#include <typeindex>
#include <unordered_map>
#include <vector>

class ServiceNotFound : public std::logic_error {
public:
    explicit ServiceNotFound(const char *typeName)
        : std::logic_error(std::string("No service of type ") + typeName + " was provided") {}
};

// A service a constructor cannot do without: a missing one is a programming
// error, reported where the object is made rather than at its first use.
template<typename Pointer>
Pointer requireService(Pointer service, const char *typeName)
{
    if (!service)
        throw ServiceNotFound(typeName);
    return service;
}

// Type-keyed lookup of the app's long-lived services. An object is either
// provided as it is or made by its factory on first lookup; `dispose` lets
// go of the disposable ones, newest first.
class ServiceLocator {
public:
    ServiceLocator() = default;
    ServiceLocator(const ServiceLocator &) = delete;
    ServiceLocator &operator=(const ServiceLocator &) = delete;
    ~ServiceLocator() { dispose(); }

    // `disposeWithLocator` false keeps the object alive past dispose() (it is
    // owned elsewhere, or lives for the process).
    template<typename T>
    void provide(std::shared_ptr<T> service, bool disposeWithLocator = true)
    {
        Entry &entry = m_entries[std::type_index(typeid(T))];
        entry.instance = std::static_pointer_cast<void>(std::move(service));
        entry.factory = nullptr;
        entry.disposable = disposeWithLocator;
        m_created.push_back(std::type_index(typeid(T)));
    }

    template<typename T>
    void registerFactory(std::function<std::shared_ptr<T>()> factory, bool disposeWithLocator = true)
    {
        Entry &entry = m_entries[std::type_index(typeid(T))];
        entry.instance.reset();
        entry.factory = [factory = std::move(factory)]() { return std::static_pointer_cast<void>(factory()); };
        entry.disposable = disposeWithLocator;
    }

    template<typename T>
    bool contains() const
    {
        return m_entries.count(std::type_index(typeid(T))) != 0;
    }

    // Whether the object of T exists yet (a factory's only after its first lookup).
    template<typename T>
    bool isCreated() const
    {
        auto it = m_entries.find(std::type_index(typeid(T)));
        return it != m_entries.end() && it->second.instance;
    }

    // Runs when a disposable service of T is let go of, before the reference is dropped.
    template<typename T>
    void setDisposer(std::function<void(T &)> disposer)
    {
        m_entries[std::type_index(typeid(T))].disposer = [disposer = std::move(disposer)](void *object) {
            disposer(*static_cast<T *>(object));
        };
    }

    // Throws ServiceNotFound for a type never provided or registered.
    template<typename T>
    std::shared_ptr<T> get()
    {
        const std::type_index key(typeid(T));
        auto it = m_entries.find(key);
        if (it == m_entries.end())
            throw ServiceNotFound(typeid(T).name());
        if (!it->second.instance) {
            if (!it->second.factory)
                throw ServiceNotFound(typeid(T).name());
            auto factory = it->second.factory; // the factory may look up others
            auto made = factory();
            it = m_entries.find(key);
            it->second.instance = std::move(made);
            m_created.push_back(key);
        }
        return std::static_pointer_cast<T>(it->second.instance);
    }

    // Null for a type never provided, and for one whose factory made none.
    template<typename T>
    std::shared_ptr<T> find()
    {
        return contains<T>() ? get<T>() : nullptr;
    }

    // Releases the disposable services in reverse order of creation.
    // The others only lose this reference, in the same order.
    void dispose()
    {
        // What the factories hold goes first, so each service lives exactly
        // until its own turn, whatever order the table keeps them in.
        for (auto &[type, entry] : m_entries)
            entry.factory = nullptr;
        for (auto it = m_created.rbegin(); it != m_created.rend(); ++it) {
            auto found = m_entries.find(*it);
            if (found == m_entries.end() || !found->second.instance)
                continue;
            if (found->second.disposable && found->second.disposer)
                found->second.disposer(found->second.instance.get());
            found->second.instance.reset();
        }
        m_created.clear();
        m_entries.clear();
    }

    // Releases the disposable services, newest first, and forgets their
    // registrations; the others stay as they are.
    void releaseDisposable()
    {
        std::vector<std::type_index> kept;
        for (auto it = m_created.rbegin(); it != m_created.rend(); ++it) {
            auto found = m_entries.find(*it);
            if (found == m_entries.end() || !found->second.disposable) {
                kept.insert(kept.begin(), *it);
                continue;
            }
            Entry entry = std::move(found->second);
            m_entries.erase(found);
            if (entry.instance && entry.disposer)
                entry.disposer(entry.instance.get());
            entry.instance.reset();
        }
        m_created = std::move(kept);
    }

private:
    struct Entry {
        std::shared_ptr<void> instance;
        std::function<std::shared_ptr<void>()> factory;
        std::function<void(void *)> disposer;
        bool disposable = true;
    };
    std::unordered_map<std::type_index, Entry> m_entries;
    std::vector<std::type_index> m_created;
};
