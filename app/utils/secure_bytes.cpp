/*
 * Keeps one heap allocation per non-empty SecureBytes and sends its release through free(), which
 * the destructor and move assignment share. A moved-from object is left empty, so one object at a
 * time owns the bytes.
 */
#include "utils/secure_bytes.h"

#include <cstring>
#include <new>
#include <string.h>
#include <utility>

void secureWipe(void *data, std::size_t size) noexcept
{
    if (data && size > 0)
        explicit_bzero(data, size);
}

SecureBytes::SecureBytes(qsizetype size)
{
    if (size < 0)
        throw std::bad_array_new_length();
    if (size > 0) {
        _data = new char[std::size_t(size)]();
        m_size = size;
    }
}

SecureBytes::~SecureBytes()
{
    free();
}

SecureBytes::SecureBytes(SecureBytes &&other) noexcept
    : _data(std::exchange(other._data, nullptr))
    , m_size(std::exchange(other.m_size, 0))
{
}

SecureBytes &SecureBytes::operator=(SecureBytes &&other) noexcept
{
    // Without this check a self-move would free the very bytes it is meant to keep.
    if (this != &other) {
        free();
        _data = std::exchange(other._data, nullptr);
        m_size = std::exchange(other.m_size, 0);
    }
    return *this;
}

SecureBytes SecureBytes::copyOf(QByteArrayView bytes)
{
    SecureBytes copy(bytes.size());
    if (!bytes.isEmpty())
        std::memcpy(copy._data, bytes.data(), std::size_t(bytes.size()));
    return copy;
}

void SecureBytes::wipe() noexcept
{
    secureWipe(_data, std::size_t(m_size));
}

bool SecureBytes::isWiped() const
{
    for (qsizetype i = 0; i < m_size; ++i) {
        if (_data[i] != 0)
            return false;
    }
    return true;
}

void SecureBytes::free() noexcept
{
    // Must come before delete[], while the pointer and size still describe the buffer.
    wipe();
    delete[] _data;
    _data = nullptr;
    m_size = 0;
}
