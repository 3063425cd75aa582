#pragma once

#include <QObject>

// Keeps the display from sleeping or locking while active: on Linux through the desktop's
// screensaver-inhibit interface on the session bus, on Windows through the thread's execution
// state. Inactive when it goes.
class KeepAwake : public QObject
{
    Q_OBJECT

public:
    explicit KeepAwake(QObject *parent = nullptr);
    ~KeepAwake() override;

    bool isActive() const { return m_active; }
    void setActive(bool active);

private:
    void inhibit();
    void release();

    bool m_active = false;
    // Linux: the cookie of the inhibition held, 0 when none; a reply still on its way counts.
    uint m_cookie = 0;
    bool m_pending = false;
};
