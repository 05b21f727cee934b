#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <cstddef>
#include <string>

// Zero-fills `size` bytes at `data` in a way the compiler may not drop.
void secureWipe(void *data, std::size_t size) noexcept;

// A fixed-size, move-only byte buffer for photo and photo-reading bytes. It
// never reallocates, so no stale copy is left behind, and it zero-fills its
// bytes when wiped, overwritten by a move or destroyed.
class SecureBytes {
public:
    SecureBytes() = default;
    explicit SecureBytes(qsizetype size);
    ~SecureBytes();

    SecureBytes(SecureBytes &&other) noexcept;
    SecureBytes &operator=(SecureBytes &&other) noexcept;
    SecureBytes(const SecureBytes &) = delete;
    SecureBytes &operator=(const SecureBytes &) = delete;

    // A buffer holding a copy of `bytes`; the caller wipes its own source.
    static SecureBytes copyOf(QByteArrayView bytes);

    char *data() { return _data; }
    const char *data() const { return _data; }
    qsizetype size() const { return m_size; }
    bool isEmpty() const { return m_size == 0; }
    QByteArrayView view() const { return QByteArrayView(_data, m_size); }

    // Sets every byte to 0; the size stays.
    void wipe() noexcept;
    bool isWiped() const;

private:
    void free() noexcept;

    char *_data = nullptr;
    qsizetype m_size = 0;
};
