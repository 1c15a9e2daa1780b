// SPDX-License-Identifier: GPL-2.0-or-later
#include "frmsheetcatalogue.h"

#include "statuspanel.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
// More rows than anyone reads: the search narrows them down.
constexpr int kMaxRows = 500;
} // namespace

// Searches the sheet products as the user types and passes the selected one to a callback. m_all
// holds the whole catalogue and m_shown the matches of the last search. Rows carry an index into
// m_shown, so both must be replaced together, as txtSearch_changed does; setCatalogue goes through
// the same search. Applying, by button or double click, finds the product through the current
// row's index and closes the dialog when the callback accepts it.
frmSheetCatalogue::frmSheetCatalogue(std::function<bool(const SheetProduct &)> apply, QWidget *parent)
    : QDialog(parent), m_apply(std::move(apply))
{
    setObjectName(QStringLiteral("frmSheetCatalogue"));
    setWindowTitle(QStringLiteral("Etikettenbogen aus Katalog"));

    auto *cap = new QLabel(QStringLiteral("Suche (Marke, Nummer oder Beschreibung)"), this);
    txtSearch = new QLineEdit(this);
    txtSearch->setObjectName(QStringLiteral("txtSearch"));
    txtSearch->setAccessibleName(QStringLiteral("Suche"));
    txtSearch->setClearButtonEnabled(true);
    cap->setBuddy(txtSearch);

    lstSheets = new QTreeWidget(this);
    lstSheets->setObjectName(QStringLiteral("lstSheets"));
    lstSheets->setAccessibleName(QStringLiteral("Etikettenbogen"));
    lstSheets->setRootIsDecorated(false);
    lstSheets->setUniformRowHeights(true);
    lstSheets->setHeaderLabels({QStringLiteral("Marke"), QStringLiteral("Nummer"), QStringLiteral("Etikett"),
                                QStringLiteral("Anordnung"), QStringLiteral("Papier"), QStringLiteral("Beschreibung")});
    lstSheets->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    lstSheets->setMinimumSize(640, 320);

    lblCount = new QLabel(this);
    lblCount->setObjectName(QStringLiteral("lblCount"));
    makeValueLabel(lblCount, QStringLiteral("Anzahl"));

    cmdApply = new QPushButton(QStringLiteral("&übernehmen"), this);
    cmdApply->setObjectName(QStringLiteral("cmdApply"));
    cmdApply->setAccessibleName(QStringLiteral("übernehmen"));
    cmdApply->setDefault(true);
    cmdClose = new QPushButton(QStringLiteral("&schließen"), this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    cmdClose->setAccessibleName(QStringLiteral("schließen"));
    // Otherwise this button would become the default while it has the focus, and Enter would close
    // instead of apply.
    cmdClose->setAutoDefault(false);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(lblCount, 1);
    buttons->addWidget(cmdApply);
    buttons->addWidget(cmdClose);
    auto *lay = new QVBoxLayout(this);
    lay->addWidget(cap);
    lay->addWidget(txtSearch);
    lay->addWidget(lstSheets, 1);
    lay->addLayout(buttons);

    connect(txtSearch, &QLineEdit::textChanged, this, &frmSheetCatalogue::txtSearch_changed);
    connect(cmdApply, &QPushButton::clicked, this, &frmSheetCatalogue::cmdApply_clicked);
    connect(lstSheets, &QTreeWidget::itemDoubleClicked, this, &frmSheetCatalogue::cmdApply_clicked);
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::reject);

    QString error;
    setCatalogue(sheetCatalogue(&error));
    // Must come after setCatalogue, whose search writes a count of 0 to the same label. The
    // message stays until the next search overwrites it.
    if (m_all.isEmpty())
        lblCount->setText(error);
}

void frmSheetCatalogue::setCatalogue(QList<SheetProduct> products)
{
    m_all = std::move(products);
    txtSearch_changed(txtSearch->text());
}

void frmSheetCatalogue::txtSearch_changed(const QString &text)
{
    // Another maker's sheet of the same layout is found with the one searched for.
    m_shown = findSheets(m_all, text, true);
    lstSheets->clear();
    QList<QTreeWidgetItem *> items;
    // With 620 matches, rows 0 to 499 are built and the label tells both numbers; m_shown keeps
    // all 620.
    for (int i = 0; i < m_shown.size() && i < kMaxRows; ++i) {
        const SheetProduct &p = m_shown[i];
        auto *item = new QTreeWidgetItem({p.brand, p.part, p.sizeText(), p.layoutText(),
                                          p.paper + (p.landscape() ? QStringLiteral(" quer") : QString()),
                                          p.description});
        item->setData(0, Qt::UserRole, i);
        items << item;
    }
    lstSheets->addTopLevelItems(items);
    // The first match becomes current, so Enter in the search field applies it without a row being
    // picked by hand.
    if (!items.isEmpty())
        lstSheets->setCurrentItem(items.first());
    // A disabled default button ignores Enter, so a search without matches applies nothing.
    cmdApply->setEnabled(!items.isEmpty());
    lblCount->setText(m_shown.size() > kMaxRows
                          ? QStringLiteral("%1 Bogen, die ersten %2 gezeigt").arg(m_shown.size()).arg(kMaxRows)
                          : QStringLiteral("%1 Bogen").arg(m_shown.size()));
}

void frmSheetCatalogue::cmdApply_clicked()
{
    const QTreeWidgetItem *item = lstSheets->currentItem();
    // No row is current when the search found nothing, and calling an empty std::function would
    // throw.
    if (!item || !m_apply)
        return;
    const int i = item->data(0, Qt::UserRole).toInt();
    if (i < 0 || i >= m_shown.size())
        return;
    // The callback gets a reference into m_shown, which a new search replaces, so it must not
    // start one while still using the product.
    if (m_apply(m_shown[i]))
        accept();
}
