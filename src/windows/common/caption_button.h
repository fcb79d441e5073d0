#pragma once
// A push button whose caption never clips: it wraps onto as many lines as the button is high,
// and only what still does not fit is elided, with the whole caption as the tool tip.

#include <QPushButton>
#include <QStringList>

namespace koruvan {

class CaptionButton : public QPushButton
{
    Q_OBJECT
public:
    explicit CaptionButton(const QString &caption, QWidget *parent = nullptr);

    // The caption as it is painted at the button's present size, one entry per line.
    QStringList paintedLines() const;
    bool isElided() const { return elided_; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void updateLines();

    QStringList lines_;
    bool elided_ = false;
};

} // namespace koruvan
