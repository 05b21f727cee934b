#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <map>
#include <memory>
#include <stdexcept>
#include <string_view>
#include <utility>
#include <vector>

// The object type of OrderedJson: members in document order, like
// nlohmann::ordered_map, but a large object also keeps a key index so reading
// one with many keys is not quadratic. The index is a tree, not a hash table,
// so no crafted set of keys can make lookups slow.
template<class Key, class T, class IgnoredLess = std::less<Key>,
         class Allocator = std::allocator<std::pair<const Key, T>>>
class IndexedOrderedMap : public std::vector<std::pair<const Key, T>, Allocator> {
public:
    using key_type = Key;
    using mapped_type = T;
    using Container = std::vector<std::pair<const Key, T>, Allocator>;
    using iterator = typename Container::iterator;
    using const_iterator = typename Container::const_iterator;
    using size_type = typename Container::size_type;
    using value_type = typename Container::value_type;
    using key_compare = std::equal_to<>;

    IndexedOrderedMap() = default;
    explicit IndexedOrderedMap(const Allocator &alloc) : Container(alloc) {}
    template<class It>
    IndexedOrderedMap(It first, It last, const Allocator &alloc = Allocator()) : Container(alloc)
    {
        insert(first, last);
    }
    IndexedOrderedMap(std::initializer_list<value_type> init, const Allocator &alloc = Allocator()) : Container(alloc)
    {
        insert(init.begin(), init.end());
    }
    IndexedOrderedMap(const IndexedOrderedMap &other) : Container(other) { reindex(); }
    IndexedOrderedMap(IndexedOrderedMap &&other) noexcept
        : Container(std::move(static_cast<Container &>(other))), m_index(std::move(other.m_index))
    {
        other.m_index.reset();
    }
    IndexedOrderedMap &operator=(const IndexedOrderedMap &other)
    {
        if (this != &other) {
            Container::operator=(other);
            reindex();
        }
        return *this;
    }
    IndexedOrderedMap &operator=(IndexedOrderedMap &&other) noexcept
    {
        Container::operator=(std::move(static_cast<Container &>(other)));
        m_index = std::move(other.m_index);
        other.m_index.reset();
        return *this;
    }

    template<class K>
    std::pair<iterator, bool> emplace(K &&key, T &&value)
    {
        if (const auto found = position(key); found != npos)
            return {this->begin() + std::ptrdiff_t(found), false};
        Container::emplace_back(std::forward<K>(key), std::forward<T>(value));
        added();
        return {std::prev(this->end()), true};
    }

    template<class K>
    T &operator[](K &&key)
    {
        return emplace(std::forward<K>(key), T{}).first->second;
    }
    template<class K>
    const T &operator[](K &&key) const
    {
        return at(std::forward<K>(key));
    }

    template<class K>
    T &at(const K &key)
    {
        const auto found = position(key);
        if (found == npos)
            throw std::out_of_range("key not found");
        return Container::operator[](found).second;
    }
    template<class K>
    const T &at(const K &key) const
    {
        const auto found = position(key);
        if (found == npos)
            throw std::out_of_range("key not found");
        return Container::operator[](found).second;
    }

    template<class K>
    size_type count(const K &key) const
    {
        return position(key) == npos ? 0 : 1;
    }

    template<class K>
    iterator find(const K &key)
    {
        const auto found = position(key);
        return found == npos ? this->end() : this->begin() + std::ptrdiff_t(found);
    }
    template<class K>
    const_iterator find(const K &key) const
    {
        const auto found = position(key);
        return found == npos ? this->end() : this->begin() + std::ptrdiff_t(found);
    }

    template<class K, std::enable_if_t<!std::is_convertible_v<K, const_iterator>, int> = 0>
    size_type erase(const K &key)
    {
        const auto found = position(key);
        if (found == npos)
            return 0;
        erase(this->begin() + std::ptrdiff_t(found));
        return 1;
    }
    iterator erase(iterator pos) { return erase(pos, std::next(pos)); }
    iterator erase(iterator first, iterator last)
    {
        const auto offset = std::distance(this->begin(), first);
        if (first == last)
            return first;
        // Keys are const, so the tail is rebuilt in place rather than assigned.
        const auto removed = std::distance(first, last);
        for (auto it = first; std::next(it, removed) != this->end(); ++it) {
            it->~value_type();
            new (&*it) value_type{std::move(*std::next(it, removed))};
        }
        Container::resize(this->size() - size_type(removed));
        reindex();
        return this->begin() + offset;
    }

    std::pair<iterator, bool> insert(value_type &&value) { return emplace(value.first, std::move(value.second)); }
    std::pair<iterator, bool> insert(const value_type &value)
    {
        if (const auto found = position(value.first); found != npos)
            return {this->begin() + std::ptrdiff_t(found), false};
        Container::push_back(value);
        added();
        return {std::prev(this->end()), true};
    }
    template<class InputIt,
             class = std::enable_if_t<std::is_convertible_v<typename std::iterator_traits<InputIt>::iterator_category,
                                                            std::input_iterator_tag>>>
    void insert(InputIt first, InputIt last)
    {
        for (auto it = first; it != last; ++it)
            insert(*it);
    }

    void clear() noexcept
    {
        Container::clear();
        m_index.reset();
    }

    void swap(IndexedOrderedMap &other) noexcept
    {
        Container::swap(other);
        m_index.swap(other.m_index);
    }

private:
    // Small objects, the usual kind, are searched in place.
    static constexpr size_type kLinearLimit = 16;
    static constexpr size_type npos = size_type(-1);
    using Index = std::map<Key, size_type, std::less<>>;

    template<class K>
    size_type position(const K &key) const
    {
        if (m_index) {
            const auto it = m_index->find(key);
            return it == m_index->end() ? npos : it->second;
        }
        for (size_type i = 0; i < this->size(); ++i) {
            if (Container::operator[](i).first == key)
                return i;
        }
        return npos;
    }

    void added()
    {
        if (m_index)
            m_index->emplace(this->back().first, this->size() - 1);
        else if (this->size() > kLinearLimit)
            reindex();
    }

    void reindex()
    {
        m_index.reset();
        if (this->size() <= kLinearLimit)
            return;
        m_index = std::make_unique<Index>();
        for (size_type i = 0; i < this->size(); ++i)
            m_index->emplace(Container::operator[](i).first, i);
    }

    std::unique_ptr<Index> m_index;
};
