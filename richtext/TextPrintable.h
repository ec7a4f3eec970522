#pragma once

// A QTextDocument laid out on pages for the print preview.

#include "core/DialogService.h"

#include <QPageLayout>
#include <QSizeF>

#include <memory>

class QTextDocument;

namespace ulvex {

class TextPrintable : public Printable {
public:
    // A copy of `document` on A4 portrait with 20 mm margins unless told otherwise.
    TextPrintable(const QTextDocument& document, const QString& title, const QPageLayout& layout = {});
    ~TextPrintable() override;

    QString title() const override { return m_title; }
    QPageLayout pageLayout() const override { return m_layout; }
    int pageCount() const override;
    void paintPage(QPainter* painter, int page) const override;

private:
    std::unique_ptr<QTextDocument> m_doc;
    QString m_title;
    QPageLayout m_layout;
    QSizeF m_page; // printable area in document units
};

} // namespace ulvex
