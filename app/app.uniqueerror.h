#pragma once
// How the main window words the errors it shows itself: the friendly texts of database constraints and
// the error classes that are shown as plain error messages.
#include <exception>
#include <string>

// The friendly message of a database constraint by its name ("TABLE.COLUMN"); "" when there is none.
std::string GetConstraintMessage(const std::string& AConstraintName);

// For SQLite's unique-constraint failure: True, and the message becomes the constraint's friendly text
// (or stays the database's own when the constraint has none). Any other error: False, unchanged.
bool TranslateUniqueError(std::exception& AError);

// Whether errors of that class (case ignored) are shown as a plain error message.
bool IsPlainErrorClass(const std::string& AClassName);
