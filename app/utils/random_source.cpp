/*
 * Derives bounded integers, fractions, byte strings and UUIDs from nextU32(), the one virtual
 * draw, so equal seeds and an equal order of calls repeat the results.
 */
#include "utils/random_source.h"

int RandomSource::nextInt(int bound)
{
    Q_ASSERT(bound > 0);
    // Rejection sampling keeps the draw unbiased.
    const quint32 limit = quint32(bound);
    // This is 2^32 mod limit: for bound 10 it is 6, and dropping 0 to 5 leaves 4294967290 values,
    // a multiple of 10.
    const quint32 threshold = (0u - limit) % limit;
    quint32 value = nextU32();
    while (value < threshold)
        value = nextU32();
    return int(value % limit);
}

double RandomSource::nextDouble()
{
    const quint64 high = nextU32() >> 5; // 27 bits
    const quint64 low = nextU32() >> 6;  // 26 bits
    return double((high << 26) | low) / double(quint64(1) << 53);
}

QByteArray RandomSource::bytes(int count)
{
    QByteArray out(count, '\0');
    for (int i = 0; i < count; ++i)
        out[i] = char(nextU32() & 0xFFu);
    return out;
}

std::shared_ptr<RandomSource> RandomSource::secure()
{
    return std::make_shared<SecureRandom>();
}

QString hexBytes(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toHex());
}

QString uuid4(RandomSource &random)
{
    QByteArray b = random.bytes(16);
    // The high nibble becomes the version, 4; the next line sets the variant bits 10, so that
    // digit is 8, 9, a or b.
    b[6] = char((quint8(b[6]) & 0x0F) | 0x40);
    b[8] = char((quint8(b[8]) & 0x3F) | 0x80);
    const QString hex = hexBytes(b);
    return hex.mid(0, 8) + QLatin1Char('-') + hex.mid(8, 4) + QLatin1Char('-') + hex.mid(12, 4)
        + QLatin1Char('-') + hex.mid(16, 4) + QLatin1Char('-') + hex.mid(20, 12);
}
