#pragma once
// The label's link to a database table: opening it and filling the name lists.

class LabelDocument;
class UserPrompts;

// Opens the linked database, fills TableNames and, while the link stays
// complete, FieldNames of DbTable. Failures are reported through prompts
// and leave the link incomplete.
void openLinkedDatabase(LabelDocument &doc, UserPrompts &prompts);
