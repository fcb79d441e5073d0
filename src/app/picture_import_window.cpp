/*
 * Sets only a working window's name and title; adds no controls.
 */
#include "picture_import_window.h"

#include "app_texts.h"

namespace koruvan {

TForm2::TForm2(QWidget *parent) : WorkingWindow("Form2", app_texts::kPictureImportTitle, parent) {}

void TForm2::startPictureSelection() {}

} // namespace koruvan
