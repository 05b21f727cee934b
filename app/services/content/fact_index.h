#pragma once

#include "models/quiz/question.h"
#include "utils/id_set.h"

#include <QSet>
#include <QString>

// Fact ids seen so far, by their hash; the texts are compared on a hash hit,
// so a hash collision never links two different facts.
class FactIdSet {
public:
    void reserve(size_t expected) { m_texts.reserve(expected); }
    void clear()
    {
        m_texts.clear();
        m_collided.clear();
    }
    void insert(const Question &q)
    {
        const QString *const *held = m_texts.find(qint64(q.factIdHash()));
        if (!held)
            m_texts.insert(qint64(q.factIdHash()), &*q.factId);
        else if (**held != *q.factId)
            m_collided.insert(*q.factId);
    }
    bool contains(const Question &q) const
    {
        const QString *const *held = m_texts.find(qint64(q.factIdHash()));
        if (!held)
            return false;
        return **held == *q.factId || m_collided.contains(*q.factId);
    }
    bool isEmpty() const { return m_texts.isEmpty(); }

private:
    IdMap<const QString *> m_texts; // the texts live in the questions of the pool
    QSet<QString> m_collided;
};

// Which questions share a fact with any question of a set, without a pairwise scan.
class FactIndex {
public:
    void reserve(size_t expected)
    {
        m_ids.reserve(expected);
        m_relatedIds.reserve(expected);
    }
    void clear()
    {
        m_ids.clear();
        m_relatedIds.clear();
        m_factIds.clear();
    }
    void add(const Question &q)
    {
        m_ids.insert(q.id);
        if (q.factId)
            m_factIds.insert(q);
        for (qint64 related : q.relatedQuestionIds)
            m_relatedIds.insert(related);
    }
    bool conflicts(const Question &q) const
    {
        if (m_ids.contains(q.id) || m_relatedIds.contains(q.id))
            return true;
        if (q.factId && !m_factIds.isEmpty() && m_factIds.contains(q))
            return true;
        for (qint64 related : q.relatedQuestionIds) {
            if (m_ids.contains(related))
                return true;
        }
        return false;
    }
    bool isEmpty() const { return m_ids.isEmpty(); }

private:
    IdSet m_ids;
    IdSet m_relatedIds;
    FactIdSet m_factIds;
};
