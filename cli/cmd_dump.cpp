// SPDX-License-Identifier: GPL-2.0-or-later
// lbltool dump: the document as the reader leaves it, as one JSON object.
#include "commands.h"

#include "databaselink.h"
#include "dataaccess.h"
#include "labeldocument.h"
#include "labelfile.h"
#include "sheetjson.h"
#include "userprompts.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>

#include <charconv>
#include <functional>
#include <cstdio>
#include <cstdlib>

namespace {

// Measured values in the dump go through this one conversion, while texts, flags and fields such
// as Kind are inserted as they are. A new coordinate or size field should use it too.
const auto num = jsonNumber;

QJsonObject overlay(const HitOverlay &o)
{
    return {{"Left", num(o.Left)}, {"Top", num(o.Top)}, {"Width", num(o.Width)}, {"Height", num(o.Height)}};
}

// An element's fields under their names in the file (a list's in the plural), in the JSON types of their values.
template <class T> QJsonObject fields(const T &e)
{
    QJsonObject o;
    for (const Field<T> &f : ElementDescriptor<T>::fields)
        std::visit(
            [&](auto member) {
                const auto &v = e.*member;
                using V = std::remove_cvref_t<decltype(v)>;
                if constexpr (std::is_same_v<V, QStringList>)
                    o.insert(f.dumpKey(), QJsonArray::fromStringList(v));
                else if constexpr (std::is_same_v<V, float>)
                    o.insert(f.dumpKey(), num(v));
                else if constexpr (std::is_same_v<V, std::int16_t> || std::is_same_v<V, OleColor>)
                    o.insert(f.dumpKey(), int(v));
                else
                    o.insert(f.dumpKey(), v);
            },
            f.member);
    return o;
}

// One element's object as the dump lists it.
template <class T> QJsonObject elementJson(const LabelDocument &doc, int i)
{
    using D = ElementDescriptor<T>;
    QJsonObject o = fields(doc.table<T>()[i]);
    o.insert("index", i);
    if constexpr (D::hasOverlay)
        o.insert("Overlay", overlay(doc.overlays<T>().value(i)));
    if constexpr (D::dumpsExtent) {
        const QSizeF ext = doc.bounds({D::kind, i}).size();
        o.insert("Width", num(float(ext.width())));
        o.insert("Height", num(float(ext.height())));
    }
    return o;
}

// Writes the document as QJsonDocument's indented form would, but element by
// element: a label of a million elements needs no second copy of itself as
// JSON objects and text, only the one element being written.
class DumpWriter {
public:
    void put(const QByteArray &bytes) { std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout); }

    // A value at the given depth: its lines after the first indented to it.
    static QByteArray nested(const QJsonValue &v, int depth)
    {
        QByteArray text;
        if (v.isObject())
            text = QJsonDocument(v.toObject()).toJson(QJsonDocument::Indented);
        else if (v.isArray())
            text = QJsonDocument(v.toArray()).toJson(QJsonDocument::Indented);
        else
            return QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact).chopped(1).mid(1);
        text.chop(1); // its final line break
        return text.replace("\n", "\n" + QByteArray(4 * depth, ' '));
    }

    using Part = std::function<void(DumpWriter &)>;
    void object(const QMap<QString, Part> &parts)
    {
        // QJsonObject keeps its keys in this order.
        put("{\n");
        for (auto it = parts.begin(); it != parts.end(); ++it) {
            put("    \"" + it.key().toUtf8() + "\": ");
            it.value()(*this);
            put(std::next(it) == parts.end() ? "\n" : ",\n");
        }
        put("}\n");
    }
};

void dump(const LabelDocument &doc, const RecordingPrompts &prompts)
{
    QMap<QString, DumpWriter::Part> parts;
    const auto value = [](QJsonValue v) {
        return [v](DumpWriter &w) { w.put(DumpWriter::nested(v, 1)); };
    };
    parts.insert("sheet", value(sheetJson(doc.sheet)));
    parts.insert("link", value(QJsonObject{{"DbType", doc.link.DbType},
                                           {"DbName", dao::maskSecrets(doc.link.DbName)},
                                           {"DbTable", doc.link.DbTable},
                                           {"LinkComplete", doc.LinkComplete},
                                           {"TableNames", QJsonArray::fromStringList(doc.TableNames)},
                                           {"FieldNames", QJsonArray::fromStringList(doc.FieldNames)}}));
    parts.insert("background", value(fields(doc.img_BPic)));
    parts.insert("ObjectCount", value(int(doc.ObjectCount)));
    forEachElementType([&]<class T>(std::type_identity<T>) {
        using D = ElementDescriptor<T>;
        parts.insert(QLatin1String(D::dumpName), [&doc](DumpWriter &w) {
            w.put("[\n");
            const QList<int> indices = doc.indices(D::kind);
            for (qsizetype n = 0; n < indices.size(); ++n) {
                w.put(QByteArray(8, ' ') + DumpWriter::nested(elementJson<T>(doc, indices[n]), 2));
                w.put(n + 1 < indices.size() ? ",\n" : "\n");
            }
            w.put("    ]");
        });
    });
    QJsonArray messages;
    for (const auto &m : prompts.messages)
        messages.append(QJsonObject{
            {"title", m.title}, {"text", m.text}, {"icon", RecordingPrompts::iconName(m.icon)}});
    parts.insert("messages", value(messages));
    if (!doc.printChoice().isEmpty())
        parts.insert("print", value(QJsonObject{{"Records", doc.printChoice().Records},
                                                {"CopiesField", doc.printChoice().CopiesField}}));
    DumpWriter().object(parts);
}

} // namespace

int cmdDump(const QStringList &args)
{
    if (args.size() != 1)
        return commandUsage("dump");
    LabelDocument doc;
    RecordingPrompts prompts;
    LabelReadContext ctx;
    ctx.prompts = &prompts;
    ctx.openLink = openLinkedDatabase;
    const ReadResult res = readLabelFile(args.first(), doc, ctx);
    dump(doc, prompts);
    return res == ReadResult::Read ? 0 : 2;
}
