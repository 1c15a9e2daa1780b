// SPDX-License-Identifier: GPL-2.0-or-later
#include "paperchoice.h"

#include "labeldocument.h"
#include "numberfield.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>

// Lets the user pick a paper kind and, for custom sheets and rolls, type a size, and turns both
// into a SheetPaper. The list index is cast to and from PaperKind, so the captions must stand in
// the order of the enum's values. The two fields hold the label size for a roll and the sheet size
// otherwise. A new choice in the list or through choose emits kindChanged, while showSheet does
// not.
PaperChoice::PaperChoice(QWidget *parent) : QWidget(parent)
{
    auto *h = new QHBoxLayout(this);
    h->setContentsMargins(0, 0, 0, 0);
    auto *cap = new QLabel(QStringLiteral("Papier"), this);
    m_cmbPaper = new QComboBox(this);
    m_cmbPaper->setObjectName(QStringLiteral("cmbPaper"));
    m_cmbPaper->addItems(paperCaptions());
    m_cmbPaper->setAccessibleName(QStringLiteral("Papier"));
    cap->setBuddy(m_cmbPaper);
    h->addWidget(cap);
    h->addWidget(m_cmbPaper);

    m_lblSize = new QLabel(this);
    h->addWidget(m_lblSize);
    const auto field = [this, h](const char *name, const QString &caption) {
        auto *f = new NumberField(1, 1, kMaxPaperMm, this);
        f->setObjectName(QString::fromLatin1(name));
        f->setAccessibleName(caption);
        f->setMaximumWidth(70);
        h->addWidget(f);
        connect(f, &NumberField::left, this, [this, f] { emit sizeLeft(f); });
        return f;
    };
    m_txtPaperWidth = field("txtPaperWidth", QStringLiteral("Breite"));
    h->addWidget(new QLabel(QStringLiteral("x"), this));
    m_txtPaperHeight = field("txtPaperHeight", QStringLiteral("Höhe"));
    h->addWidget(new QLabel(QStringLiteral("mm"), this));
    h->addStretch();
    m_txtPaperWidth->setValue(100);
    m_txtPaperHeight->setValue(150);

    // Connected once both fields exist, since updateFields writes to them. Filling the list
    // selected its first entry before this, hence the direct call below.
    connect(m_cmbPaper, &QComboBox::currentIndexChanged, this, [this] {
        updateFields();
        emit kindChanged();
    });
    updateFields();
}

// With nothing selected the index is -1, which counts as the first kind.
PaperKind PaperChoice::kind() const { return PaperKind(std::max(0, m_cmbPaper->currentIndex())); }

QSizeF PaperChoice::size() const { return {m_txtPaperWidth->value(), m_txtPaperHeight->value()}; }

SheetPaper PaperChoice::paper(float marginsX, float marginsY) const
{
    const QSizeF s = size();
    // A 100 x 150 label with margins 4 and 6 gives a paper of 104 x 156; the other kinds ignore
    // the margins.
    if (kind() == PaperKind::Roll)
        return {PaperKind::Roll, float(s.width()) + marginsX, float(s.height()) + marginsY};
    return standardPaper(kind(), float(s.width()), float(s.height()));
}

void PaperChoice::showSheet(const SheetFormat &sheet)
{
    // With the list blocked its handler does not run, hence the updateFields call at the end.
    const QSignalBlocker block(m_cmbPaper);
    m_cmbPaper->setCurrentIndex(int(sheet.Paper.kind));
    // Taken from the label because paper() adds the margins again: a paper width of 104 would come
    // back as 108.
    if (sheet.Paper.isRoll()) {
        m_txtPaperWidth->setValue(sheet.LabelWidth);
        m_txtPaperHeight->setValue(sheet.LabelHeight);
    } else if (sheet.Paper.kind == PaperKind::Custom) {
        m_txtPaperWidth->setValue(sheet.Paper.width);
        m_txtPaperHeight->setValue(sheet.Paper.height);
    }
    updateFields();
}

void PaperChoice::choose(PaperKind kind, const QSizeF &size)
{
    // Set before the kind, so that a kindChanged listener already reads the new size.
    m_txtPaperWidth->setValue(size.width());
    m_txtPaperHeight->setValue(size.height());
    // The list emits nothing when its index stays the same, so the new size is announced here.
    if (m_cmbPaper->currentIndex() == int(kind)) {
        updateFields();
        emit kindChanged();
    } else {
        m_cmbPaper->setCurrentIndex(int(kind)); // emits through the list
    }
}

void PaperChoice::updateFields()
{
    const PaperKind k = kind();
    const bool own = k == PaperKind::Custom || k == PaperKind::Roll;
    m_lblSize->setText(k == PaperKind::Roll ? QStringLiteral("Label") : QStringLiteral("Größe"));
    // The standard size replaces what was typed: going from a custom 120 x 80 to a standard sheet
    // and back leaves the standard's numbers.
    if (!own) {
        const SheetPaper p = standardPaper(k);
        m_txtPaperWidth->setValue(p.width);
        m_txtPaperHeight->setValue(p.height);
    }
    m_txtPaperWidth->setEnabled(own);
    m_txtPaperHeight->setEnabled(own);
    const QString group = k == PaperKind::Roll ? QStringLiteral("Labelgröße") : QStringLiteral("Papiergröße");
    m_txtPaperWidth->setAccessibleDescription(group);
    m_txtPaperHeight->setAccessibleDescription(group);
}
