#pragma once

#include <QByteArray>
#include <QRandomGenerator>
#include <QString>

#include <memory>

// Where randomness comes from. The secure source draws from the system's
// cryptographic generator; the seeded one makes tests repeatable.
class RandomSource {
public:
    virtual ~RandomSource() = default;
    virtual quint32 nextU32() = 0;

    // Uniform in [0, bound); bound must be positive.
    int nextInt(int bound);
    // Uniform in [0, 1).
    double nextDouble();
    bool nextBool() { return (nextU32() & 1U) != 0; }
    QByteArray bytes(int count);

    // A new source over the system's cryptographic generator.
    static std::shared_ptr<RandomSource> secure();
};

class SecureRandom final : public RandomSource {
public:
    quint32 nextU32() override { return QRandomGenerator::system()->generate(); }
};

class SeededRandom final : public RandomSource {
public:
    explicit SeededRandom(quint32 seed) : m_generator(seed) {}
    quint32 nextU32() override { return m_generator.generate(); }

private:
    QRandomGenerator m_generator;
};

// Two lower-case hexadecimal digits per byte.
QString hexBytes(const QByteArray &bytes);

// A random UUID of version 4 in canonical lower-case form.
QString uuid4(RandomSource &random);
