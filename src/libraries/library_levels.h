#pragma once
// The two access levels of quota-library editing. The access words are a
// setting of the program folder (设置/passwords.ini, section [librarylevels],
// keys user and system), stored as salted PBKDF2 hashes; a typed word is
// compared against them in constant time and is never kept, logged or shown.
// They gate editing in the library window; they protect no file.
#include <QString>

namespace gj::libraries {

enum class LibraryLevel { None, User, System };

struct LibraryLevels {
    QString userhash;
    QString systemhash;

    // The level a typed access word opens; None for an empty or wrong word,
    // and for a setting that is no hash of ours.
    LibraryLevel level(const QString& typed) const;
};

// The captions of the two levels in the quota and the price library window.
QString quotalevelcaption(LibraryLevel level);
QString pricelevelcaption(LibraryLevel level);

}  // namespace gj::libraries
