/*
 * Moves the program's colours from one scheme to the next and builds its fonts. show() turns a
 * scheme into target colours and either applies them at once or starts the animation, whose ticks
 * blend m_from into m_target and write the result to m_shown. The colour accessors read m_shown,
 * so colorsChanged goes out only once the whole array is written.
 */
#include "Theme.h"

#include "Durations.h"
#include "ItemAccessibility.h"


namespace {
QColor mix(const QColor &a, const QColor &b, double t)
{
    return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * t), float(a.greenF() + (b.greenF() - a.greenF()) * t),
                            float(a.blueF() + (b.blueF() - a.blueF()) * t),
                            float(a.alphaF() + (b.alphaF() - a.alphaF()) * t));
}
}

const std::vector<std::string_view> &Theme::roleNames()
{
    return zcolor::schemeRoleNames();
}

Theme::Theme(QObject *parent) : QObject(parent)
{
    // Every window of ours is drawn with the theme: it is made before any of our items.
    ItemAccessibility::install();
    show(zcolor::tonalSpotScheme(0xFFEF5350, false), false, false);
    m_animation.setDuration(Durations::ThemeAnimation);
    m_animation.setEasingCurve(QEasingCurve::Linear);
    m_animation.setStartValue(0.0);
    m_animation.setEndValue(1.0);
    connect(&m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        const double t = value.toDouble();
        for (int i = 0; i < RoleCount; ++i)
            m_shown[i] = mix(m_from[i], m_target[i], t);
        emit colorsChanged();
    });
}

void Theme::show(const zcolor::Scheme &scheme, bool dark, bool animate)
{
    std::array<QColor, RoleCount> target;
    for (int i = 0; i < RoleCount; ++i)
        target[i] = QColor::fromRgba(scheme.roles[i]); // the properties follow the scheme's role order
    if (dark != m_dark) {
        m_dark = dark;
        emit darkChanged();
    }
    // Asking again for the scheme already shown or already on its way changes nothing; otherwise a
    // repeated call would restart a blend halfway through.
    if (target == m_target && (m_animation.state() == QAbstractAnimation::Running || m_shown == m_target))
        return;
    // start() does nothing to a running animation, so it is stopped first. The new blend sets off
    // from the colours on screen, even half-blended ones, so nothing jumps.
    m_animation.stop();
    m_from = m_shown;
    m_target = target;
    if (animate) {
        m_animation.start();
    } else {
        m_shown = m_target;
        emit colorsChanged();
    }
}

QFont Theme::typeScale(int pixelSize, int weight)
{
    QFont font(bodyFamily());
    font.setPixelSize(pixelSize);
    font.setWeight(QFont::Weight(weight));
    return font;
}

QFont Theme::wordmark(int pixelSize)
{
    QFont font(titleFamily());
    font.setPixelSize(pixelSize);
    font.setWeight(QFont::Bold);
    return font;
}

QColor Theme::withAlpha(QColor color, double alpha)
{
    color.setAlphaF(float(color.alphaF() * alpha));
    return color;
}
