/*
 * Parses a filter text once into a shared tree, binds it to a field list as a BoundFilter, and
 * selects rows with that. BoundFilter keeps the fields, case setting and locale it was bound with.
 * A caller can therefore ask boundTo whether binding again is needed. select then runs the tree
 * over the table block by block.
 */
#include "data/filter/FilterExpr.h"

#include "data/filter/Bind.h"
#include "data/filter/Parser.h"

#include <algorithm>

namespace wms {

namespace {

bool sameFields(const FieldDefs &a, const FieldDefs &b)
{
    // Requires the same count and, in order, case-sensitively equal names and equal kinds.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const FieldDef &x, const FieldDef &y) { return x.name == y.name && x.kind == y.kind; });
}

} // namespace

FilterExpr::FilterExpr() = default;
FilterExpr::FilterExpr(FilterExpr &&) noexcept = default;
FilterExpr &FilterExpr::operator=(FilterExpr &&) noexcept = default;
FilterExpr::~FilterExpr() = default;

FilterExpr FilterExpr::parse(const QString &text)
{
    FilterExpr expr;
    // Blank text leaves no tree, so the filter passes every row.
    if (!text.trimmed().isEmpty())
        expr.root_ = filter::parse(text);
    return expr;
}

BoundFilter FilterExpr::bind(const FieldDefs &fields, bool caseInsensitive, const QLocale &locale) const
{
    BoundFilter bound;
    if (root_)
        bound.root_ = filter::bind(*root_, fields, caseInsensitive, locale);
    // Recorded even without a tree, so boundTo still works.
    bound.fields_ = fields;
    bound.caseInsensitive_ = caseInsensitive;
    bound.locale_ = locale;
    return bound;
}

bool BoundFilter::boundTo(const FieldDefs &fields, bool caseInsensitive, const QLocale &locale) const
{
    return caseInsensitive == caseInsensitive_ && locale == locale_ && sameFields(fields, fields_);
}

std::vector<uint32_t> BoundFilter::select(const Table &table) const
{
    Q_ASSERT(sameFields(table.fields(), fields_));
    std::vector<uint32_t> rows;
    const size_t n = table.rowCount();
    if (!root_) {
        rows.resize(n);
        for (size_t i = 0; i < n; ++i)
            rows[i] = uint32_t(i);
        return rows;
    }
    // In blocks, so that the masks stay in cache and memory stays small.
    constexpr size_t block = 16384;
    // Sized to the smaller of a block and the table, so a small table allocates only n bytes and
    // an empty one none.
    std::vector<uint8_t> mask(std::min(block, n));
    for (size_t begin = 0; begin < n; begin += block) {
        // For example, 40,000 rows run as blocks of 16,384, 16,384 and 7,232.
        const size_t end = std::min(n, begin + block);
        root_->eval(table, begin, end, mask.data());
        for (size_t r = begin; r < end; ++r)
            if (mask[r - begin])
                rows.push_back(uint32_t(r));
    }
    return rows;
}

} // namespace wms
