#pragma once
// The name entry window ("文字入れ").

#include "placeholder_window.h"

namespace koruvan {

class TForm4 : public WorkingWindow
{
    Q_OBJECT
public:
    explicit TForm4(QWidget *parent = nullptr);
};

} // namespace koruvan
