#pragma once

#include <QWidget>

class QLabel;

namespace app {

// The splash: the periodical's title in its frame, without border, centred on the desktop.
// Pure white is transparent. A click closes it (this matters only when the start failed and
// left it on screen).
class TLogoForm final : public QWidget
{
    Q_OBJECT
public:
    explicit TLogoForm(QWidget* parent = nullptr);

    // Shows the splash and paints it at once.
    void showAndPaint();

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    void Image1Click();

    QLabel* Image1;
};

// Places a window of the given outer size at the centre of the rectangle that spans all
// screens, never left of or above it.
QPoint desktopCentre(const QSize& size);

} // namespace app
