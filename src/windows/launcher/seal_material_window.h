#pragma once
// The seal material window ("印材の選択"): the seal blank's material and size, with the shop's
// prices on request; closing it moves the design to the chosen size.

#include "windows/launcher/working_window.h"
#include "shop/seal_material.h"

#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

namespace koruvan {

class SealDocument;

class TForm3 : public WorkingWindow
{
    Q_OBJECT
public:
    explicit TForm3(QWidget *parent = nullptr); // FormCreate

    void setDocument(const SealDocument *document) { document_ = document; }

    void FormActivate();
    void ComboBox1Change();
    void CheckBox1Change();
    void Button2Click(); // fetch the price list
    void Button1Click(); // close: asks for the chosen size when the user picked another one

    // The entries in list order (the three lists show them).
    const std::vector<MaterialEntry> &entries() const { return entries_; }

    QLabel *Label1;
    // The design's own size ("デザイン: 丸10mm"), and a second line when no entry sells it.
    QLabel *DesignSizeLabel;
    QComboBox *ComboBox1; // labels
    QComboBox *ComboBox2; // material codes, never shown
    QComboBox *ComboBox3; // size codes, never shown
    QCheckBox *CheckBox1;
    QPushButton *Button2;
    QPushButton *Button1;

signals:
    void sizeChosen(int sizeIndex);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void appendEntries(const std::vector<MaterialEntry> &entries);
    void selectEntry(int index);
    int selectedEntry() const;
    void showDesignSize();

    const SealDocument *document_ = nullptr;
    std::vector<MaterialEntry> entries_;
    bool picked_ = false; // the user chose an entry since the window was shown
};

} // namespace koruvan
