#pragma once
// The seal blanks the local shop sells: materials with the sizes they come in and a price in
// yen per size, read from the tool's catalogue file.

#include <QList>
#include <QPair>
#include <QString>

#include <optional>

namespace shop_server {

struct Material
{
    QString code; // as in the order form, e.g. "kuro"
    QString name; // e.g. "黒水牛"
    QString description;
    QList<QPair<QString, int>> prices; // size code ("12", "角15") and price in yen, in file order

    std::optional<int> price(const QString &sizeCode) const;
};

class Catalogue
{
public:
    // Reads the catalogue text; nullopt and the line at fault in error when it is malformed.
    static std::optional<Catalogue> fromText(const QString &text, QString *error);
    // The catalogue built into the tool.
    static const Catalogue &builtIn();

    const QList<Material> &materials() const { return materials_; }
    const Material *material(const QString &code) const;

private:
    QList<Material> materials_;
};

// A size code as the order form sends it ("ka12") in the catalogue's spelling ("角12").
QString catalogueSizeCode(const QString &formSizeCode);

} // namespace shop_server
