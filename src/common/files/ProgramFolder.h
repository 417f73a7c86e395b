#pragma once

#include <QString>

/// The program folder: the folder of the running executable, holding the
/// settings files, Error.log, Skin/, Help/, tool/, xml/ and by default Data/.
/// Library code asks only this function; tests point it at a temporary folder.
QString ProgramFolder();

/// Overrides the program folder (tests, and the converter's own folder).
/// An empty path returns to the executable's folder.
void SetProgramFolder(const QString& folder);

/// Title of message boxes that give none of their own: "Rovana" or "Vantorm".
QString AppTitle();
void SetAppTitle(const QString& title);
