// The kind of content a read text holds, as the history records it.
#pragma once

#include <QString>

// "url" for a web address as a whole, else "text".
QString ContentType(const QString& text);
