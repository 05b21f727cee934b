#pragma once

#include <QtGlobal>

#include <algorithm>
#include <cstdint>
#include <vector>

// A map from 64-bit ids to small values in one flat table (open addressing,
// linear probing). Quiz assembly asks such tables thousands of questions per
// quiz, where QSet's node lookups and allocations dominated the time.
template<typename Value>
class IdMap {
public:
    IdMap() = default;
    explicit IdMap(size_t expected) { reserve(expected); }

    void reserve(size_t expected)
    {
        size_t capacity = 16;
        while (capacity < expected * 2)
            capacity *= 2;
        if (capacity > m_slots.size())
            rehash(capacity);
    }

    bool contains(qint64 id) const { return find(id) != nullptr; }

    // The value held for the id, or null.
    const Value *find(qint64 id) const
    {
        if (id == kEmpty)
            return m_hasEmptyKey ? &m_emptyKeyValue : nullptr;
        if (m_slots.empty())
            return nullptr;
        for (size_t i = slotOf(id);; i = (i + 1) & m_mask) {
            const qint64 held = m_slots[i];
            if (held == id)
                return &m_values[i];
            if (held == kEmpty)
                return nullptr;
        }
    }

    // Adds the id with its value; an id already held keeps its first value.
    // True when the id was not held before.
    bool insert(qint64 id, Value value = Value())
    {
        if (id == kEmpty) {
            const bool added = !m_hasEmptyKey;
            if (added)
                m_emptyKeyValue = value;
            m_hasEmptyKey = true;
            m_size += added ? 1 : 0;
            return added;
        }
        if ((m_size + 1) * 2 > m_slots.size())
            rehash(m_slots.empty() ? 16 : m_slots.size() * 2);
        for (size_t i = slotOf(id);; i = (i + 1) & m_mask) {
            if (m_slots[i] == id)
                return false;
            if (m_slots[i] == kEmpty) {
                m_slots[i] = id;
                m_values[i] = value;
                ++m_size;
                return true;
            }
        }
    }

    // Empties the table but keeps its memory for the next use.
    void clear()
    {
        std::fill(m_slots.begin(), m_slots.end(), kEmpty);
        m_size = 0;
        m_hasEmptyKey = false;
    }

    size_t size() const { return m_size; }
    bool isEmpty() const { return m_size == 0; }

private:
    static constexpr qint64 kEmpty = INT64_MIN;

    size_t slotOf(qint64 id) const
    {
        // Fibonacci hashing: the top bits of the product depend on every bit of the id.
        return size_t((quint64(id) * 0x9E3779B97F4A7C15ULL) >> m_shift);
    }

    void rehash(size_t capacity)
    {
        std::vector<qint64> oldSlots = std::move(m_slots);
        std::vector<Value> oldValues = std::move(m_values);
        m_slots.assign(capacity, kEmpty);
        m_values.assign(capacity, Value());
        m_mask = capacity - 1;
        m_shift = 64;
        for (size_t c = capacity; c > 1; c >>= 1)
            --m_shift;
        for (size_t k = 0; k < oldSlots.size(); ++k) {
            if (oldSlots[k] == kEmpty)
                continue;
            for (size_t i = slotOf(oldSlots[k]);; i = (i + 1) & m_mask) {
                if (m_slots[i] == kEmpty) {
                    m_slots[i] = oldSlots[k];
                    m_values[i] = oldValues[k];
                    break;
                }
            }
        }
    }

    std::vector<qint64> m_slots;
    std::vector<Value> m_values;
    size_t m_mask = 0;
    int m_shift = 64;
    size_t m_size = 0;
    bool m_hasEmptyKey = false;
    Value m_emptyKeyValue {};
};

struct IdSetNoValue {};
// A set of 64-bit ids.
using IdSet = IdMap<IdSetNoValue>;
