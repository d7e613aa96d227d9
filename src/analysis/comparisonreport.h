#pragma once

// The comparison of two counts as a printed report: the counts, the totals
// by function type, both counts' totals and factors, then the items that
// differ (or all) with each changed field, page by page through the report
// engine, for a printer, a preview or a PDF.

#include "analysis/countcomparison.h"
#include "report/bandengine.h"
#include "report/printcountform.h"

#include <QPageLayout>

#include <memory>
#include <vector>

namespace qm {

class TComparisonReport : public report::ReportDriver
{
public:
    explicit TComparisonReport(const CountComparison &comparison, bool allItems = false,
                               const QPageLayout &layout = report::ReportPageLayout());
    ~TComparisonReport() override;

    QString ReportTitle() const;
    QList<report::ReportPage> LayoutAll();
    report::TBandEngine &engine() { return m_engine; }

    void BeforePrint() override;
    bool NeedData() override;
    void BeforePageHeader(int pageNumber) override;
    void BeforePageFooter(int pageNumber) override;

private:
    struct Line;
    void build(const CountComparison &c, bool allItems);

    QString m_before;
    QString m_after;
    std::vector<Line> m_lines;
    size_t m_next = 0;
    struct Bands;
    std::unique_ptr<Bands> m_bands;
    report::TBandEngine m_engine;
};

} // namespace qm
