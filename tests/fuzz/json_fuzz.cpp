// libFuzzer target: any bytes given as a saved in-memory table (the saved
// login is one) are either loaded or refused with an Error, never a crash.
#include "data/dataset/MemTable.h"
#include "data/table/Error.h"

using namespace wms;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static MemTable table({textField("company", 200), textField("userName", 200), field("n", FieldKind::Integer),
                           field("x", FieldKind::Float), field("on", FieldKind::Boolean), field("day", FieldKind::Date),
                           field("at", FieldKind::DateTime)});
    try {
        table.fromJson(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
        (void)table.toJson();
    } catch (const Error &) {
    }
    return 0;
}
