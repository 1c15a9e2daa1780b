// SPDX-License-Identifier: GPL-2.0-or-later
#include "labelaccessible.h"

#include "kindregistry.h"
#include "labelview.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QFileInfo>
#include <QLocale>
#include <QPointer>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

// The kind as the status bar names it, without its dashes ("- Text -").
QString kindName(ElementKind kind)
{
    // The background gets its fixed name before designerKind is asked; a kind without an entry
    // there yields an empty name.
    if (kind == KindBackground)
        return QStringLiteral("Hintergrundbild");
    const DesignerKind *k = designerKind(kind);
    if (!k)
        return QString();
    QString name = QString::fromUtf8(k->pointerText);
    // Nothing is cut unless both dashes are there: "- Text -" has 8 characters, so mid(2, 4)
    // leaves "Text".
    if (name.startsWith(QLatin1String("- ")) && name.endsWith(QLatin1String(" -")))
        name = name.mid(2, name.size() - 4);
    return name;
}

// What the element shows: a text's caption (or field), a picture's file, a code's data.
QString shownContent(const LabelDocument &doc, ElementRef ref)
{
    switch (ref.kind) {
    case KindText:
        // simplified() turns line breaks and runs of spaces into single spaces, so a caption of
        // several lines is read as one phrase.
        return doc.lbl_Text.value(ref.index).Caption.simplified();
    case KindPicture:
        return QFileInfo(doc.lbl_Bild.value(ref.index).FileName).fileName();
    case KindBackground:
        return QFileInfo(doc.img_BPic.FileName).fileName();
    case KindLine:
        return doc.lbl_Line.value(ref.index).isVertical() ? QStringLiteral("senkrecht") : QStringLiteral("waagerecht");
    case KindFrame:
        return doc.lbl_Rahm.value(ref.index).Shape == 2 ? QStringLiteral("Ellipse") : QStringLiteral("Rechteck");
    case KindBarcode:
        return doc.lbl_Code.value(ref.index).Caption.simplified();
    case KindBlock: {
        const QStringList lines = doc.table<TextBlockObject>().value(ref.index).Lines;
        // The first line that is not blank stands for the whole block. If there is none the
        // content is empty, and accessibleElementName gives the kind alone.
        const auto first = std::find_if(lines.begin(), lines.end(), [](const QString &l) { return !l.trimmed().isEmpty(); });
        return first == lines.end() ? QString() : first->simplified();
    }
    default:
        return QString();
    }
}

// Tenths of a millimetre, without a trailing ",0".
QString mm(double v)
{
    // Rounding comes first so that the test for a whole number sees the value that is shown: 12.34
    // becomes 12.3 and keeps one decimal, 12.04 becomes 12 and gets none.
    const double r = std::round(v * 10) / 10;
    return QLocale().toString(r, 'f', r == std::round(r) ? 0 : 1) + QStringLiteral(" mm");
}

class ElementAccessible;

// The label: its children are the elements shown, built as asked for and kept by
// element, so a screen reader holding one finds it again after a change.
class LabelCanvasAccessible : public QAccessibleWidget {
public:
    explicit LabelCanvasAccessible(LabelCanvas *canvas) : QAccessibleWidget(canvas, QAccessible::Canvas) {}
    ~LabelCanvasAccessible() override
    {
        // The slots capture this but have the canvas as their context, so without the disconnect
        // they would still fire after this object is gone if the canvas outlives it.
        for (const QMetaObject::Connection &c : m_connections)
            QObject::disconnect(c);
        // The children are registered with Qt, so they are deleted through their ids, which also
        // takes them out of Qt's cache.
        for (QAccessible::Id id : std::as_const(m_children))
            QAccessible::deleteAccessibleInterface(id);
    }

    LabelCanvas *canvas() const { return static_cast<LabelCanvas *>(widget()); }
    // Null as long as the canvas has no owner; callers test for it.
    const LabelView *view() const { return canvas()->owner; }

    // Built on demand: a change signal merely empties m_refs, and the next call rebuilds the list.
    // The reference returned points into m_refs, so it must not be kept across a change of the
    // document.
    const QList<ElementRef> &refs() const
    {
        followDocument();
        if (!m_refs) {
            QList<ElementRef> refs;
            if (const LabelView *v = view()) {
                const LabelDocument &doc = v->document();
                // The background goes in ahead of the sorted elements, so it is the first child
                // wherever the others lie.
                if (doc.contains(ElementRef::background()))
                    refs.append(ElementRef::background());
                QList<ElementRef> elements;
                for (const ElementRef &r : doc.stacking())
                    if (doc.contains(r) && !v->isElementHidden(r))
                        elements.append(r);
                // Reading order; elements at the same place keep their stacking order.
                std::stable_sort(elements.begin(), elements.end(), [&doc](ElementRef a, ElementRef b) {
                    // Tops are compared exactly: an element at 10.1 mm follows one at 10.0 mm even
                    // if it lies further left. The left edge decides between equal tops.
                    const QRectF ra = doc.bounds(a), rb = doc.bounds(b);
                    return ra.top() != rb.top() ? ra.top() < rb.top() : ra.left() < rb.left();
                });
                refs += elements;
            }
            m_refs = refs;
            // Needs m_refs already filled, since it checks the kept children against it.
            forgetVanished();
        }
        return *m_refs;
    }

    int childCount() const override { return int(refs().size()); }
    QAccessibleInterface *child(int index) const override;
    int indexOfChild(const QAccessibleInterface *child) const override;
    QAccessibleInterface *childAt(int x, int y) const override;
    QAccessibleInterface *focusChild() const override;
    QAccessibleInterface *childFor(ElementRef ref) const
    {
        const qsizetype i = refs().indexOf(ref);
        return i < 0 ? nullptr : child(int(i));
    }

private:
    // Every change of the document may add, remove or reorder children.
    void followDocument() const
    {
        // Connects once, at the first call that finds a view; the filled list of connections marks
        // this as done.
        const LabelView *v = view();
        if (!m_connections.isEmpty() || !v)
            return;
        const LabelDocument *doc = &v->document();
        const auto changed = [this] { m_refs.reset(); };
        m_connections = {
            QObject::connect(doc, &LabelDocument::elementAdded, canvas(), changed),
            QObject::connect(doc, &LabelDocument::elementChanged, canvas(), changed),
            QObject::connect(doc, &LabelDocument::elementRemoved, canvas(), changed),
            QObject::connect(doc, &LabelDocument::backgroundChanged, canvas(), changed),
            QObject::connect(doc, &LabelDocument::cleared, canvas(), changed),
            QObject::connect(doc, &LabelDocument::stackingChanged, canvas(), changed),
        };
    }

    void forgetVanished() const
    {
        // erase() returns the next entry, so the iterator is advanced by hand just for entries
        // that stay. An element that comes back later gets a new interface and a new id.
        for (auto it = m_children.begin(); it != m_children.end();) {
            if (m_refs->contains(it.key())) {
                ++it;
                continue;
            }
            QAccessible::deleteAccessibleInterface(it.value());
            it = m_children.erase(it);
        }
    }

    // Mutable because Qt's const queries fill these caches. No value means out of date, which
    // differs from a valid but empty list.
    mutable std::optional<QList<ElementRef>> m_refs;
    mutable QHash<ElementRef, QAccessible::Id> m_children;
    mutable QList<QMetaObject::Connection> m_connections;
};

// One element as a child of the label. It keeps just the canvas and the element's reference and
// reads the rest from the document when asked, so a held interface reports the present caption,
// place and state.
class ElementAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    ElementAccessible(LabelCanvas *canvas, ElementRef ref) : m_canvas(canvas), m_ref(ref) {}

    ElementRef ref() const { return m_ref; }

    // The canvas is a QPointer and turns null when the widget is destroyed; the chain then stops
    // before the owner and the document are touched.
    bool isValid() const override { return m_canvas && m_canvas->owner && m_canvas->owner->document().contains(m_ref); }
    QObject *object() const override { return nullptr; }
    // The handle is taken from the top-level window, as an embedded widget normally has none of
    // its own.
    QWindow *window() const override { return m_canvas ? m_canvas->window()->windowHandle() : nullptr; }
    QAccessibleInterface *parent() const override { return QAccessible::queryAccessibleInterface(m_canvas.data()); }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }

    QString text(QAccessible::Text t) const override
    {
        if (!isValid())
            return QString();
        const LabelDocument &doc = m_canvas->owner->document();
        switch (t) {
        case QAccessible::Name:
            return accessibleElementName(doc, m_ref);
        case QAccessible::Description:
            return accessibleElementPlace(doc, m_ref);
        default:
            return QString();
        }
    }
    void setText(QAccessible::Text, const QString &) override {}

    QRect rect() const override
    {
        if (!isValid())
            return QRect();
        const LabelView *view = m_canvas->owner;
        const double s = view->labelPpm();
        const QRectF mm = view->document().bounds(m_ref);
        // A line is as thin as its drawing: at least a pixel each way.
        const QRect local = QRectF(mm.x() * s, mm.y() * s, qMax(1.0, mm.width() * s), qMax(1.0, mm.height() * s))
                                .toAlignedRect();
        // The size is already in pixels and stays; just the corner is mapped to the screen. At 4
        // pixels per mm a vertical line at x 1.1 mm covers 4.4 to 5.4, which aligns to a rectangle
        // 2 pixels wide.
        return QRect(m_canvas->mapToGlobal(local.topLeft()), local.size());
    }

    QAccessible::Role role() const override
    {
        switch (m_ref.kind) {
        case KindText:
        case KindBlock:
            return QAccessible::StaticText;
        default:
            return QAccessible::Graphic;
        }
    }

    QAccessible::State state() const override
    {
        QAccessible::State s;
        if (!isValid()) {
            s.invalid = true;
            return s;
        }
        s.selectable = true;
        s.focusable = true;
        const LabelView *view = m_canvas->owner;
        // currentElement is a callback that may be unset, so it is tested before it is called. The
        // current element counts as focused only while the label itself has the focus.
        if (view->currentElement && view->currentElement() == m_ref) {
            s.selected = true;
            s.focused = m_canvas->hasFocus();
        }
        // Scrolled out of the label's visible part.
        const QWidget *viewport = m_canvas->parentWidget();
        // The canvas's parent is the scroll container's viewport; both rectangles are compared in
        // screen coordinates.
        if (viewport && !QRect(viewport->mapToGlobal(QPoint(0, 0)), viewport->size()).intersects(rect()))
            s.offscreen = true;
        return s;
    }

    void *interface_cast(QAccessible::InterfaceType t) override
    {
        // The cast is needed because the action interface is a second base class, whose address
        // differs from this.
        return t == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface *>(this) : nullptr;
    }

    QStringList actionNames() const override { return {pressAction(), setFocusAction()}; }
    QString localizedActionDescription(const QString &name) const override
    {
        return name == pressAction() || name == setFocusAction() ? QStringLiteral("Als aktuelles Objekt wählen")
                                                                   : QString();
    }
    void doAction(const QString &name) override
    {
        // Both actions do the same: they hand the element to the view's selectElement callback, if
        // one is set. Unknown names and vanished elements are passed over.
        if (!isValid() || (name != pressAction() && name != setFocusAction()))
            return;
        const LabelView *view = m_canvas->owner;
        if (view->selectElement)
            view->selectElement(m_ref);
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
    QPointer<LabelCanvas> m_canvas;
    ElementRef m_ref;
};

QAccessibleInterface *LabelCanvasAccessible::child(int index) const
{
    const QList<ElementRef> &all = refs();
    if (index < 0 || index >= all.size())
        return nullptr;
    const ElementRef ref = all[index];
    // The same element must give the same interface each time, so one made earlier is looked up by
    // its id.
    if (const auto it = m_children.constFind(ref); it != m_children.constEnd())
        return QAccessible::accessibleInterface(*it);
    auto *iface = new ElementAccessible(canvas(), ref);
    // Registering hands the object over to Qt and gives the id by which it is found and later
    // deleted.
    m_children.insert(ref, QAccessible::registerAccessibleInterface(iface));
    return iface;
}

int LabelCanvasAccessible::indexOfChild(const QAccessibleInterface *child) const
{
    // Searches the interfaces made so far; one that did not come from child() is not among them
    // and gives -1.
    for (auto it = m_children.constBegin(); it != m_children.constEnd(); ++it)
        if (QAccessible::accessibleInterface(it.value()) == child)
            return int(refs().indexOf(it.key()));
    return -1;
}

QAccessibleInterface *LabelCanvasAccessible::childAt(int x, int y) const
{
    const LabelView *v = view();
    if (!v)
        return nullptr;
    // Screen pixels become canvas pixels, then label millimetres, so the child found is the one a
    // click there would hit.
    const QPointF local = canvas()->mapFromGlobal(QPoint(x, y));
    const ElementRef hit = v->hitTest(local / v->labelPpm());
    return hit.isNone() ? nullptr : childFor(hit);
}

QAccessibleInterface *LabelCanvasAccessible::focusChild() const
{
    const LabelView *v = view();
    // Without keyboard focus on the label no child has it either, whatever the current element is.
    if (!v || !v->currentElement || !canvas()->hasFocus())
        return nullptr;
    return childFor(v->currentElement());
}

QAccessibleInterface *labelFactory(const QString &className, QObject *object)
{
    // Qt offers the factory other classes too; null leaves those to the remaining factories. The
    // class name is what justifies the static_cast.
    if (className == QLatin1String("LabelCanvas") && object && object->isWidgetType())
        return new LabelCanvasAccessible(static_cast<LabelCanvas *>(object));
    return nullptr;
}

} // namespace

QString accessibleElementName(const LabelDocument &doc, ElementRef ref)
{
    const QString kind = kindName(ref.kind);
    const QString content = shownContent(doc, ref);
    return content.isEmpty() ? kind : kind + QStringLiteral(": ") + content;
}

QString accessibleElementPlace(const LabelDocument &doc, ElementRef ref)
{
    const QRectF r = doc.bounds(ref);
    const QString at = QStringLiteral("x %1, y %2, ").arg(mm(r.left()), mm(r.top()));
    // One side of a line's bounds is its thin one, so the longer side is the length: 40 × 0 mm
    // reads "Länge 40 mm".
    if (ref.kind == KindLine)
        return at + QStringLiteral("Länge ") + mm(qMax(r.width(), r.height()));
    return at + QStringLiteral("%1 × %2").arg(mm(r.width()), mm(r.height()));
}

void installLabelAccessibility()
{
    static bool installed = false;
    if (!installed)
        QAccessible::installFactory(labelFactory);
    installed = true;
}

void announceCurrentElement(LabelCanvas *label, ElementRef ref)
{
    // With no assistive technology running, no interfaces are built at all.
    if (!QAccessible::isActive() || !label)
        return;
    // Null if the label's interface is of another class, for instance one made before the factory
    // was installed.
    auto *canvas = dynamic_cast<LabelCanvasAccessible *>(QAccessible::queryAccessibleInterface(label));
    QAccessibleInterface *child = canvas ? canvas->childFor(ref) : nullptr;
    if (!child)
        return;
    QAccessibleEvent selection(child, QAccessible::Selection);
    QAccessible::updateAccessibility(&selection);
    // The selection is reported in either case; a focus event without real focus would draw the
    // reader away from the widget being used.
    if (label->hasFocus()) {
        QAccessibleEvent focus(child, QAccessible::Focus);
        QAccessible::updateAccessibility(&focus);
    }
}
