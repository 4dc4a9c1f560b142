# Draws docs/prediction.png from the numbers velmora_predict --plot-data writes:
#   gnuplot -e "data='FILE'; output='PNG'; subtitle='TEXT'" bench/predict/prediction.gp
set terminal pngcairo size 1200,520 font "DejaVu Sans,12" noenhanced
set output output
set multiplot layout 1,2 title "How well it predicts: this program against the system's Alt+Tab and a hindsight oracle\n".subtitle
set style data histograms
set style histogram clustered gap 1
set style fill solid 0.9 border -1
set boxwidth 0.9
set grid ytics lc rgb "#dddddd"
set key inside top center horizontal width -1 samplen 1.5 font ",10"
set xtics nomirror
set ytics nomirror
colours = "#2e7d32 #1565c0 #9e9e9e"

set title "First Alt+Tab brings the wanted window (%)"
set yrange [0:125]
plot data using 2:xtic(1) title "this program" lc rgb word(colours,1), \
     '' using 3 title "system Alt+Tab" lc rgb word(colours,2), \
     '' using 4 title "oracle" lc rgb word(colours,3), \
     for [j=0:2] '' using ($0+(j-1)*0.25):(column(j+2)):(sprintf("%.0f",column(j+2))) \
       with labels offset 0,0.7 font ",9" notitle

unset key
set title "Time to reach the wanted window (s per switch)"
set yrange [0:*]
set offsets 0,0,0.6,0
plot data using 5:xtic(1) title "this program" lc rgb word(colours,1), \
     '' using 6 title "system Alt+Tab" lc rgb word(colours,2), \
     '' using 7 title "oracle" lc rgb word(colours,3), \
     for [j=0:2] '' using ($0+(j-1)*0.25):(column(j+5)):(sprintf("%.2f",column(j+5))) \
       with labels offset 0,0.7 font ",9" notitle
unset multiplot
