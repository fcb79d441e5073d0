#include "name_entry_window.h"

#include "app_texts.h"

namespace koruvan {

TForm4::TForm4(QWidget *parent) : WorkingWindow("Form4", app_texts::kNameEntryTitle, parent) {}

} // namespace koruvan
