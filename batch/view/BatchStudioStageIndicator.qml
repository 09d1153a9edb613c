import QtQuick
import QRVUI
import Pelto.Batch

// Source → Mapping & Contract → Result. Steps before the active one show as completed, and the
// connector after a completed step is lit. Read by assistive technologies as one element.
Item {
    id: indicator

    required property BatchStudioViewModel viewModel
    readonly property var steps: [
        { title: "Source", symbol: "doc.text" },
        { title: "Mapping & Contract", symbol: "point.topleft.down.curvedto.point.bottomright.up" },
        { title: "Result", symbol: "terminal" }
    ]

    implicitHeight: 36
    Accessible.role: Accessible.ProgressBar
    Accessible.name: viewModel.stageAccessibleName

    Row {
        anchors.centerIn: parent
        spacing: 10

        Repeater {
            model: indicator.steps

            delegate: Row {
                id: step

                required property var modelData
                required property int index
                readonly property bool completed: step.index < indicator.viewModel.activeStage // qmllint disable unqualified
                readonly property bool active: step.index === indicator.viewModel.activeStage // qmllint disable unqualified

                spacing: 10
                Accessible.ignored: true

                Rectangle {
                    width: stepLabel.implicitWidth + 40
                    height: 28
                    radius: 14
                    anchors.verticalCenter: parent.verticalCenter
                    color: step.active ? Qt.rgba(100 / 255, 210 / 255, 1, 0.16) : Theme.controlFill
                    border.width: 1
                    border.color: step.active ? Theme.accent : Theme.controlBorder

                    Row {
                        anchors.centerIn: parent
                        spacing: 7
                        Icon {
                            name: step.completed ? "checkmark" : step.modelData.symbol
                            size: 13
                            anchors.verticalCenter: parent.verticalCenter
                        }
                        Text {
                            id: stepLabel
                            text: step.modelData.title
                            color: step.active || step.completed ? Theme.primary : Theme.secondary
                            font.family: Theme.textFamily
                            font.pixelSize: 12
                            font.weight: step.active ? Font.DemiBold : Font.Medium
                            anchors.verticalCenter: parent.verticalCenter
                        }
                    }
                }
                Rectangle {
                    visible: step.index < indicator.steps.length - 1 // qmllint disable unqualified
                    width: 36
                    height: 2
                    radius: 1
                    anchors.verticalCenter: parent.verticalCenter
                    color: step.completed ? Theme.accent : Theme.controlBorder
                }
            }
        }
    }
}
