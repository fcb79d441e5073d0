#pragma once
// The seal material window ("印材の選択").

#include "placeholder_window.h"

namespace koruvan {

class TForm3 : public WorkingWindow
{
    Q_OBJECT
public:
    explicit TForm3(QWidget *parent = nullptr);
};

} // namespace koruvan
