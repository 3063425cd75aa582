#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

// Reads a fuzzer's bytes as a few choices followed by a payload, and stops the run loudly when a
// rule's promise is broken (libFuzzer then keeps the input that broke it).
class FuzzInput
{
public:
    FuzzInput(const std::uint8_t *data, std::size_t size) : m_data(data), m_size(size) { }

    // The next byte, or 0 when none is left.
    std::uint8_t choice()
    {
        if (m_used >= m_size)
            return 0;
        return m_data[m_used++];
    }

    // Bytes up to the next NUL (consumed) or to the end.
    QByteArray field()
    {
        const std::size_t start = m_used;
        while (m_used < m_size && m_data[m_used] != 0)
            ++m_used;
        QByteArray bytes(reinterpret_cast<const char *>(m_data + start), qsizetype(m_used - start));
        if (m_used < m_size)
            ++m_used;
        return bytes;
    }

    // Everything not read yet.
    QByteArray rest()
    {
        QByteArray bytes(reinterpret_cast<const char *>(m_data + m_used), qsizetype(m_size - m_used));
        m_used = m_size;
        return bytes;
    }

private:
    const std::uint8_t *m_data;
    std::size_t m_size;
    std::size_t m_used = 0;
};

inline void require(bool holds, const char *rule, const QString &subject = {})
{
    if (holds)
        return;
    std::fprintf(stderr, "Broken rule: %s\n  for: %s\n", rule, subject.toUtf8().constData());
    std::abort();
}

#include <QtGlobal>

// The code under test logs what it refuses; at millions of inputs that is only noise and time.
extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) { });
    return 0;
}
