#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

// State of the main shell: which rail destination is highlighted. Choosing a destination
// highlights it at once and asks the view to slide; while pages slide (or are swiped), the
// highlight follows whichever page is nearest the middle of the page area.
class MainShellModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int selectedIndex READ selectedIndex NOTIFY selectedIndexChanged)
    Q_PROPERTY(int pageCount READ pageCount CONSTANT)

public:
    static constexpr int HomeIndex = 2;

    explicit MainShellModel(QObject *parent = nullptr);

    int selectedIndex() const { return m_selectedIndex; }
    static int pageCount() { return 5; }

    Q_INVOKABLE void choose(int index);
    // The view reports the page nearest the middle whenever its scroll position changes.
    Q_INVOKABLE void reportNearestPage(int index);
    // Starts the server check of the session; `sessionInvalid` follows when it fails.
    Q_INVOKABLE void verifySession();
    // The invalid-session dialog's button: forget the session, then show only the welcome screen.
    Q_INVOKABLE void endSession();

signals:
    void selectedIndexChanged();
    void slideRequested(int index);
    void sessionInvalid();

private:
    void setSelectedIndex(int index);

    int m_selectedIndex = HomeIndex;
    int m_nearestPage = HomeIndex;
};
