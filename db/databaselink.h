// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The label's link to a database table: opening it and filling the name lists.

#include <QString>

class LabelDocument;
class UserPrompts;

// Opens the linked database, fills TableNames and, while the link stays
// complete, FieldNames of DbTable. Failures are reported through prompts
// and leave the link incomplete.
void openLinkedDatabase(LabelDocument &doc, UserPrompts &prompts);

// TableNames from the database DbName of kind DbType (needs both). File kinds
// list their tables (system tables left out; Access adds its saved queries as
// "(A)>" + name); folder kinds offer DbTable alone. When the database does not
// open, DbType is emptied and the link checked again.
void listTables(LabelDocument &doc, UserPrompts &prompts);

// FieldNames of DbTable (needs it). On failure DbTable is emptied and the
// link checked again.
void readFieldNames(LabelDocument &doc, UserPrompts &prompts);

// DbName as the database layer wants it: a file or folder taken against the
// label file's folder, a server connection text (PostgreSQL) as written.
QString linkedDatabaseName(const LabelDocument &doc);

// The prefix that marks a saved query in DbTable.
inline constexpr char kQueryPrefix[] = "(A)>";
