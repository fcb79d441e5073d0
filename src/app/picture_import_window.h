#pragma once
// The picture import window ("画像の取り込み").

#include "placeholder_window.h"

namespace koruvan {

class TForm2 : public WorkingWindow
{
    Q_OBJECT
public:
    explicit TForm2(QWidget *parent = nullptr);

    // Run by the launcher right after showing the window: the user picks a picture.
    void startPictureSelection();
};

} // namespace koruvan
