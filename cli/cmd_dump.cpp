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

// Measured values in the dump go through this one conversion, while texts, flags and fields such
// as Kind are inserted as they are. A new coordinate or size field should use it too.
const auto num = jsonNumber;

QJsonObject overlay(const HitOverlay &o)
{
    return {{"Left", num(o.Left)}, {"Top", num(o.Top)}, {"Width", num(o.Width)}, {"Height", num(o.Height)}};
}

// Serves both the numbered pictures and the sheet's background. It leaves out the index because
// the background has none; the picture loop adds it afterwards.
QJsonObject picture(const PictureObject &p)
{
    return {{"FileName", p.FileName}, {"Left", num(p.Left)}, {"Top", num(p.Top)},
            {"Stretch", p.Stretch},   {"Width", num(p.Width)}, {"Height", num(p.Height)}};
}

// Builds the whole object in memory from the document and the messages recorded while reading it.
// QJsonObject keeps its keys sorted, so the order of the initialisers here has no effect on the
// output; the arrays do keep the order in which they are filled.
QJsonObject toJson(const LabelDocument &doc, const RecordingPrompts &prompts)
{
    const SheetFormat &s = doc.sheet;
    const QJsonObject sheet = sheetJson(s);
    // DbName is the one link field that passes through maskSecrets() before it is put out. A new
    // field that repeats the connection text would need the same treatment.
    QJsonObject link{{"DbType", doc.link.DbType},
                     {"DbName", dao::maskSecrets(doc.link.DbName)},
                     {"DbTable", doc.link.DbTable},
                     {"LinkComplete", doc.LinkComplete},
                     {"TableNames", QJsonArray::fromStringList(doc.TableNames)},
                     {"FieldNames", QJsonArray::fromStringList(doc.FieldNames)}};

    QJsonArray texts, pictures, lines, frames;
    // Each index comes from the document and is the object's slot in its own array, written out as
    // "index". It is not the position in the JSON array, and the same number can occur under
    // texts, lines and frames.
    for (int i : doc.indices(KindText)) {
        const TextObject &t = doc.lbl_Text[i];
        // Width and Height of a text are worked out by the document from its index, not read from
        // the text object. They are narrowed to float before conversion, unlike the fields next to
        // them.
        const QSizeF ext = doc.textExtent(i);
        texts.append(QJsonObject{{"index", i},
                                 {"Kind", t.Kind},
                                 {"Left", num(t.Left)},
                                 {"Top", num(t.Top)},
                                 {"Caption", t.Caption},
                                 {"FontBold", t.FontBold},
                                 {"FontItalic", t.FontItalic},
                                 {"FontName", t.FontName},
                                 {"FontSize", num(t.FontSize)},
                                 {"FontStrikethru", t.FontStrikethru},
                                 {"FontUnderline", t.FontUnderline},
                                 {"ForeColor", t.ForeColor},
                                 {"Alignment", t.Alignment},
                                 {"AnchorX", num(t.AnchorX)},
                                 {"Width", num(float(ext.width()))},
                                 {"Height", num(float(ext.height()))}});
    }
    for (int i : doc.indices(KindPicture)) {
        QJsonObject o = picture(doc.lbl_Bild[i]);
        o.insert("index", i);
        pictures.append(o);
    }
    // Lines take their overlay from lbl_Invis and frames from lbl_InvisR, both under the object's
    // own index. value() yields a default overlay where no entry exists, so a missing one does not
    // end the dump.
    for (int i : doc.indices(KindLine)) {
        const LineObject &l = doc.lbl_Line[i];
        lines.append(QJsonObject{{"index", i},
                                 {"Vertical", l.Vertical},
                                 {"X1", num(l.X1)},
                                 {"X2", num(l.X2)},
                                 {"Y1", num(l.Y1)},
                                 {"Y2", num(l.Y2)},
                                 {"BorderStyle", l.BorderStyle},
                                 {"BorderColor", l.BorderColor},
                                 {"Overlay", overlay(doc.lbl_Invis.value(i))}});
    }
    for (int i : doc.indices(KindFrame)) {
        const FrameObject &f = doc.lbl_Rahm[i];
        frames.append(QJsonObject{{"index", i},
                                  {"Left", num(f.Left)},
                                  {"Top", num(f.Top)},
                                  {"Width", num(f.Width)},
                                  {"Height", num(f.Height)},
                                  {"BorderWidth", f.BorderWidth},
                                  {"Shape", f.Shape},
                                  {"BorderColor", f.BorderColor},
                                  {"FillColor", f.FillColor},
                                  {"Overlay", overlay(doc.lbl_InvisR.value(i))}});
    }
    QJsonArray codes;
    for (int i : doc.indices(KindBarcode)) {
        const BarcodeObject &c = doc.lbl_Code[i];
        codes.append(QJsonObject{{"index", i},
                                 {"Kind", c.Kind},
                                 {"Left", num(c.Left)},
                                 {"Top", num(c.Top)},
                                 {"Width", num(c.Width)},
                                 {"Height", num(c.Height)},
                                 {"Caption", c.Caption},
                                 {"Symbology", c.Symbology},
                                 {"ShowText", c.ShowText},
                                 {"ForeColor", c.ForeColor},
                                 {"Option", c.Option}});
    }
    // The command does not echo prompts to stderr, so this array is where the reader's messages
    // come out, in the order they were recorded.
    QJsonArray messages;
    for (const auto &m : prompts.messages)
        messages.append(QJsonObject{
            {"title", m.title}, {"text", m.text}, {"icon", RecordingPrompts::iconName(m.icon)}});

    QJsonObject out{{"sheet", sheet},       {"link", link},   {"background", picture(doc.img_BPic)},
                    {"texts", texts},       {"pictures", pictures}, {"lines", lines},
                    {"frames", frames},     {"codes", codes},       {"ObjectCount", doc.ObjectCount}, {"messages", messages}};
    // The "print" key is present only when the file keeps a choice, so whoever reads the JSON must
    // treat it as optional.
    if (!doc.printChoice.isEmpty())
        out.insert("print", QJsonObject{{"Records", doc.printChoice.Records},
                                        {"CopiesField", doc.printChoice.CopiesField}});
    return out;
}

} // namespace

int cmdDump(const QStringList &args)
{
    if (args.size() != 1)
        return usage();
    LabelDocument doc;
    RecordingPrompts prompts;
    LabelReadContext ctx;
    ctx.prompts = &prompts;
    // Hands the reader the function with which it can open the linked database.
    ctx.openLink = openLinkedDatabase;
    // The result is kept rather than tested at once: the JSON is written even after a failed read,
    // with the messages that explain it. A caller must therefore look at the exit status and not
    // at whether output arrived.
    const ReadResult res = readLabelFile(args.first(), doc, ctx);
    const QByteArray json = QJsonDocument(toJson(doc, prompts)).toJson(QJsonDocument::Indented);
    // Written by length as raw bytes, without a format string or a search for a terminator.
    std::fwrite(json.constData(), 1, size_t(json.size()), stdout);
    return res == ReadResult::Read ? 0 : 2;
}
