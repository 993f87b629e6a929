#include "TolvaneKit/models/chat/ReadableText.h"

#include <algorithm>

namespace tolvane {

ReadableText::ReadableText(QString text)
    : ReadableText(std::move(text), Attributes())
{
}

ReadableText::ReadableText(QString text, Attributes attributes)
    : m_text(std::move(text))
{
    if (!m_text.isEmpty()) m_runs.append(Run{0, m_text.size(), std::move(attributes)});
}

ReadableText ReadableText::fromRuns(QString text, QList<Run> runs)
{
    ReadableText out;
    out.m_text = std::move(text);
    const qsizetype n = out.m_text.size();
    qsizetype at = 0;
    out.m_runs.reserve(runs.size() + 1);
    for (Run run : runs) {
        const qsizetype start = std::clamp<qsizetype>(run.start, at, n);
        const qsizetype end = std::clamp<qsizetype>(run.start + run.length, start, n);
        if (start > at) out.m_runs.append(Run{at, start - at, Attributes()});
        if (end > start) out.m_runs.append(Run{start, end - start, std::move(run.attributes)});
        at = std::max(at, end);
    }
    if (at < n) out.m_runs.append(Run{at, n - at, Attributes()});
    out.normalize();
    return out;
}

void ReadableText::append(const QString& text)
{
    append(text, Attributes());
}

void ReadableText::append(const QString& text, const Attributes& attributes)
{
    if (text.isEmpty()) return;
    m_runs.append(Run{m_text.size(), text.size(), attributes});
    m_text += text;
    normalize();
}

void ReadableText::update(qsizetype start, qsizetype length, const std::function<void(Attributes&)>& change)
{
    start = std::clamp<qsizetype>(start, 0, m_text.size());
    const qsizetype end = std::clamp<qsizetype>(start + std::max<qsizetype>(length, 0), 0, m_text.size());
    if (start >= end) return;
    QList<Run> out;
    out.reserve(m_runs.size() + 2);
    for (const Run& run : m_runs) {
        const qsizetype runEnd = run.start + run.length;
        if (runEnd <= start || run.start >= end) {
            out.append(run);
            continue;
        }
        if (run.start < start) out.append(Run{run.start, start - run.start, run.attributes});
        const qsizetype innerStart = std::max(run.start, start);
        const qsizetype innerEnd = std::min(runEnd, end);
        Run inner{innerStart, innerEnd - innerStart, run.attributes};
        change(inner.attributes);
        out.append(inner);
        if (runEnd > end) out.append(Run{end, runEnd - end, run.attributes});
    }
    m_runs = std::move(out);
    normalize();
}

void ReadableText::setLink(qsizetype start, qsizetype length, const QUrl& url)
{
    update(start, length, [&](Attributes& a) { a.link = url; });
}

void ReadableText::updateRanges(const QList<Range>& ranges,
                                const std::function<void(qsizetype index, Attributes&)>& change)
{
    if (ranges.isEmpty() || m_text.isEmpty()) return;
    // The ranges in order of their start (a scan finds them so already).
    QList<qsizetype> order(ranges.size());
    for (qsizetype i = 0; i < ranges.size(); ++i) order[i] = i;
    const auto byStart = [&ranges](qsizetype a, qsizetype b) { return ranges[a].start < ranges[b].start; };
    if (!std::is_sorted(order.begin(), order.end(), byStart)) std::stable_sort(order.begin(), order.end(), byStart);
    const qsizetype n = m_text.size();
    const auto startOf = [&](qsizetype k) { return std::clamp<qsizetype>(ranges[order[k]].start, 0, n); };
    const auto endOf = [&](qsizetype k) {
        return std::clamp<qsizetype>(ranges[order[k]].start + std::max<qsizetype>(ranges[order[k]].length, 0), startOf(k), n);
    };

    QList<Run> out;
    out.reserve(m_runs.size() + 2 * ranges.size());
    qsizetype k = 0;
    qsizetype covered = 0; // characters before this already took a range
    for (const Run& run : std::as_const(m_runs)) {
        qsizetype at = run.start;
        const qsizetype runEnd = run.start + run.length;
        while (at < runEnd) {
            while (k < order.size() && endOf(k) <= std::max(at, covered)) ++k;
            if (k == order.size() || startOf(k) >= runEnd) {
                out.append(Run{at, runEnd - at, run.attributes});
                break;
            }
            const qsizetype from = std::max({startOf(k), at, covered});
            if (from > at) {
                out.append(Run{at, std::min(from, runEnd) - at, run.attributes});
                at = std::min(from, runEnd);
                if (at == runEnd) break;
            }
            const qsizetype to = std::min(endOf(k), runEnd);
            Run inner{at, to - at, run.attributes};
            change(order[k], inner.attributes);
            out.append(std::move(inner));
            at = to;
            if (to == endOf(k)) covered = to;
        }
    }
    m_runs = std::move(out);
    normalize();
}

void ReadableText::removeLink(qsizetype start, qsizetype length)
{
    update(start, length, [](Attributes& a) { a.link.reset(); });
}

ReadableText::Attributes ReadableText::attributesAt(qsizetype position) const
{
    for (const Run& run : m_runs)
        if (position >= run.start && position < run.start + run.length) return run.attributes;
    return Attributes();
}

QList<ReadableText::Run> ReadableText::links() const
{
    QList<Run> out;
    for (const Run& run : m_runs)
        if (run.attributes.link) out.append(run);
    return out;
}

qsizetype ReadableText::byteSize() const
{
    qsizetype size = qsizetype(sizeof(ReadableText)) + m_text.size() * 2 + m_runs.size() * qsizetype(sizeof(Run));
    for (const Run& run : m_runs)
        if (run.attributes.link) size += run.attributes.link->toString().size() * 2;
    return size;
}

void ReadableText::normalize()
{
    QList<Run> out;
    out.reserve(m_runs.size());
    for (const Run& run : m_runs) {
        if (run.length <= 0) continue;
        if (!out.isEmpty() && out.last().attributes == run.attributes &&
            out.last().start + out.last().length == run.start)
            out.last().length += run.length;
        else out.append(run);
    }
    m_runs = std::move(out);
}

} // namespace tolvane
