/*
 * Describes the icon once, as a list of filled and stroked paths on a 256-unit canvas, and renders
 * that list two ways. appIconPng paints it with antialiasing, scaled to a pixel size, and encodes
 * a PNG. appIconSvg writes each path as an SVG path element with the same fill and round-capped
 * stroke. svgPathData turns a QPainterPath's elements into SVG path commands, closing an outline
 * where a line returns to its subpath's start. shapes() rebuilds the list on every call, so both
 * renderings read the same design.
 */
#include "gui/desktop/AppIcon.h"

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QString>

namespace tarnwick::gui {
namespace {

// The design's own coordinate space; both renderings scale from it.
constexpr double kCanvas = 256;

// One drawn path: an invalid fill colour leaves the inside empty and a zero strokeWidth leaves it
// without an outline, in both renderings.
struct Shape {
    QPainterPath path;
    QColor fill;  // invalid: not filled
    QColor stroke;
    double strokeWidth = 0;  // 0: no outline
};

// closeSubpath adds a line back to the first point, which svgPathData then writes as Z.
QPainterPath polygon(std::initializer_list<QPointF> points) {
    QPainterPath path;
    path.addPolygon(QPolygonF(QList<QPointF>(points)));
    path.closeSubpath();
    return path;
}

// A page with a folded corner, three lines of text and a magnifying glass.
std::vector<Shape> shapes() {
    const QColor ink(0x2b, 0x57, 0x97);
    const QColor lens(0xe0, 0x7a, 0x10);
    std::vector<Shape> s;
    // The page outline is a pentagon whose top-right corner is cut from (164,20) to (212,68) to
    // make room for the fold.
    s.push_back({polygon({{56, 20}, {164, 20}, {212, 68}, {212, 236}, {56, 236}}), Qt::white, ink, 10});
    // The fold is a triangle over the cut corner, lighter than the page.
    s.push_back({polygon({{164, 20}, {164, 68}, {212, 68}}), QColor(0xc9, 0xd6, 0xea), ink, 10});
    // Three text bars, each 12 units tall and starting at x 84; the last is shorter, 56 units
    // against 100.
    for (const auto& [y, width] : {std::pair{96.0, 100.0}, {124.0, 100.0}, {152.0, 56.0}}) {
        QPainterPath line;
        line.addRect(84, y, width, 12);
        s.push_back({line, ink, {}, 0});
    }
    QPainterPath ring;
    // addEllipse builds the circle from cubic curves, which is what the curve case of svgPathData
    // handles.
    ring.addEllipse(QPointF(150, 172), 42, 42);
    s.push_back({ring, QColor(0xff, 0xf4, 0xe0), lens, 16});
    QPainterPath handle;
    handle.moveTo(180, 202);
    handle.lineTo(222, 244);
    // The handle is an open line with no fill, so its 24-unit round-capped stroke is all that
    // shows.
    s.push_back({handle, {}, lens, 24});
    return s;
}

// Six significant digits in 'g' form, so 256 prints as 256 and 0.5 as 0.5, without trailing zeros.
QString number(double v) {
    return QString::number(v, 'g', 6);
}

QString svgPathData(const QPainterPath& path) {
    QString d;
    QPointF start;
    for (int i = 0; i < path.elementCount(); ++i) {
        const auto e = path.elementAt(i);
        switch (e.type) {
            case QPainterPath::MoveToElement:
                // Remembers the subpath start so that a later line back to it can be written as Z.
                start = e;
                d += QStringLiteral("M%1 %2").arg(number(e.x), number(e.y));
                break;
            // For the fold triangle the elements give M164 20L164 68L212 68Z, the last line being
            // the one closeSubpath added.
            case QPainterPath::LineToElement:
                // A line back to the start closes the outline (with a join, not two caps).
                d += QPointF(e) == start ? QStringLiteral("Z") : QStringLiteral("L%1 %2").arg(number(e.x), number(e.y));
                break;
            case QPainterPath::CurveToElement: {
                // A cubic curve is three elements: this control point, then two data elements.
                const auto c2 = path.elementAt(i + 1);
                const auto end = path.elementAt(i + 2);
                d += QStringLiteral("C%1 %2 %3 %4 %5 %6")
                         .arg(number(e.x), number(e.y), number(c2.x), number(c2.y), number(end.x), number(end.y));
                // Skips the two elements just consumed so the loop resumes after the curve.
                i += 2;
                break;
            }
            // Reached only by a data element not consumed by a curve before it; it writes nothing.
            case QPainterPath::CurveToDataElement:
                break;
        }
    }
    return d;
}

}  // namespace

// Ascending sizes; desktopFiles writes one PNG for each into the matching NxN folder.
const std::vector<int>& appIconSizes() {
    static const std::vector<int> sizes{16, 22, 24, 32, 48, 64, 128, 256};
    return sizes;
}

QByteArray appIconPng(int size) {
    // Premultiplied ARGB filled with transparency, so only the shapes cover the square.
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        // Maps the 256-unit design onto the image: for size 16 the factor is 16/256 = 0.0625, so
        // the 10-unit page outline comes out 0.625 pixels wide.
        painter.scale(size / kCanvas, size / kCanvas);
        for (const auto& shape : shapes()) {
            painter.setBrush(shape.fill.isValid() ? QBrush(shape.fill) : QBrush(Qt::NoBrush));
            // Round caps and joins match the stroke-linecap and stroke-linejoin that the SVG
            // writes.
            painter.setPen(shape.strokeWidth > 0
                               ? QPen(shape.stroke, shape.strokeWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin)
                               : QPen(Qt::NoPen));
            painter.drawPath(shape.path);
        }
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    // The PNG encoder writes through the buffer into png.
    image.save(&buffer, "PNG");
    return png;
}

QByteArray appIconSvg() {
    // Width, height and viewBox all take the canvas size, so the path coordinates need no
    // transform.
    QString svg = QStringLiteral(
                      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" height=\"%1\" viewBox=\"0 0 %1 %1\">\n")
                      .arg(number(kCanvas));
    for (const auto& shape : shapes()) {
        svg += QStringLiteral("  <path d=\"%1\" fill=\"%2\"")
                   .arg(svgPathData(shape.path), shape.fill.isValid() ? shape.fill.name() : QStringLiteral("none"));
        if (shape.strokeWidth > 0)
            svg +=
                QStringLiteral(" stroke=\"%1\" stroke-width=\"%2\" stroke-linecap=\"round\" stroke-linejoin=\"round\"")
                    .arg(shape.stroke.name(), number(shape.strokeWidth));
        svg += QStringLiteral("/>\n");
    }
    svg += QStringLiteral("</svg>\n");
    return svg.toUtf8();
}

}  // namespace tarnwick::gui
