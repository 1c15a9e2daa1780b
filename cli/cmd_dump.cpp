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

#include <charconv>
#include <cstdio>
#include <cstdlib>

namespace {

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

QJsonObject toJson(const LabelDocument &doc, const RecordingPrompts &prompts)
{
    const SheetFormat &s = doc.sheet;
    const QJsonObject sheet = sheetJson(s);
    QJsonObject link{{"DbType", doc.link.DbType},
                     {"DbName", dao::maskSecrets(doc.link.DbName)},
                     {"DbTable", doc.link.DbTable},
                     {"LinkComplete", doc.LinkComplete},
                     {"TableNames", QJsonArray::fromStringList(doc.TableNames)},
                     {"FieldNames", QJsonArray::fromStringList(doc.FieldNames)}};

    QJsonObject out{{"sheet", sheet}, {"link", link}, {"background", fields(doc.img_BPic)},
                    {"ObjectCount", doc.ObjectCount}};
    forEachElementType([&]<class T>(std::type_identity<T>) {
        using D = ElementDescriptor<T>;
        QJsonArray list;
        for (int i : doc.indices(D::kind)) {
            QJsonObject o = fields(doc.table<T>()[i]);
            o.insert("index", i);
            if constexpr (D::hasOverlay)
                o.insert("Overlay", overlay(doc.overlays<T>().value(i)));
            if constexpr (D::dumpsExtent) {
                const QSizeF ext = doc.bounds({D::kind, i}).size();
                o.insert("Width", num(float(ext.width())));
                o.insert("Height", num(float(ext.height())));
            }
            list.append(o);
        }
        out.insert(QLatin1String(D::dumpName), list);
    });
    QJsonArray messages;
    for (const auto &m : prompts.messages)
        messages.append(QJsonObject{
            {"title", m.title}, {"text", m.text}, {"icon", RecordingPrompts::iconName(m.icon)}});

    out.insert("messages", messages);
    if (!doc.printChoice().isEmpty())
        out.insert("print", QJsonObject{{"Records", doc.printChoice().Records},
                                        {"CopiesField", doc.printChoice().CopiesField}});
    return out;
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
    const QByteArray json = QJsonDocument(toJson(doc, prompts)).toJson(QJsonDocument::Indented);
    std::fwrite(json.constData(), 1, size_t(json.size()), stdout);
    return res == ReadResult::Read ? 0 : 2;
}
