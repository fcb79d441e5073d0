#include "seal_material_window.h"

#include "app_texts.h"

namespace koruvan {

TForm3::TForm3(QWidget *parent) : WorkingWindow("Form3", app_texts::kSealMaterialTitle, parent) {}

} // namespace koruvan
