// Passwords for the command-line tools: taken from the command line or typed
// at a hidden prompt, always into one fixed buffer of kPasswordSize bytes
// that its owner wipes when done. Nothing here prints a password.
#pragma once

namespace vnk {

// Copies the password `argument` into `password` and overwrites the argument
// where it stood, so that it lingers neither in the process's memory nor in
// its visible command line. False (and `password` empty) when it is longer
// than 127 bytes, the room the module's password field has too.
bool TakePasswordArgument(char* argument, char* password);

// Asks for a new password twice on the terminal, without showing what is
// typed. False with `password` empty when there is no terminal, the input
// ends, or the two entries differ (`error` says which).
bool AskNewPassword(char* password, const char** error);

}  // namespace vnk
